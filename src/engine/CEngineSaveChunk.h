// CEngineSaveChunk: the engine's own part of a game save ("engine"): the script
// position and call stack (each caret with the block it executed last, which the load
// uses to find the place again in a changed script), the reading modes and their
// settings, the macro files, the handler blocks and the right-click routine's state.
// Reading keeps everything in a pending state; the load applies it once every chunk is
// read (apply), so a chunk that fails to read never leaves the engine half restored.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "save/ISaveParticipant.h"
#include "script/CCaret.h"
#include "script/CScriptSettings.h"

namespace velmora {

class CVelmora;

class CEngineSaveChunk : public ISaveParticipant {
 public:
  // The engine state a save holds, as plain data.
  struct TState {
    CCaret caret;
    std::deque<CCaret> callStack;
    bool automode = false;
    bool commandSkip = false;
    CScriptSettings settings;
    std::vector<std::string> macroFiles;
    std::vector<CScriptBlock> handlers;
    std::map<int, CScriptBlock> buttonHandlers;
    bool rightClickActive = false;
    int rightClickDepth = 0;
  };

  explicit CEngineSaveChunk(CVelmora& engine) : m_engine(engine) {}

  std::string saveId() const override { return "engine"; }
  std::uint32_t saveVersion() const override { return 1; }
  void writeSave(CSerializer& out) const override;
  bool readSave(CSerializer& in, std::uint32_t version, std::string& error) override;

  // The state read by the last readSave, taken (empty when none was read).
  std::optional<TState> takePending() {
    std::optional<TState> state;
    state.swap(m_pending);
    return state;
  }

  // The state's serialized form, shared with tools that only inspect a save.
  static void writeState(CSerializer& out, const TState& state);
  static bool readState(CSerializer& in, TState& state);

 private:
  CVelmora& m_engine;
  std::optional<TState> m_pending;
};

}  // namespace velmora
