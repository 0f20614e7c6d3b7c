// The engine's part of a game save: what it hands the engine chunk, what a load puts
// back, and the close autosave.
#include "engine/CSaveData.h"
#include "engine/CVelmora.h"

namespace velmora {

namespace {

// The block a caret executed last: a load finds the place again by it.
CScriptBlock lastExecuted(const CScriptStore& scripts, const CCaret& caret) {
  const CScriptStore::Blocks* blocks = caret.file.empty() ? nullptr : scripts.blocks(caret.file);
  const int place = caret.index - 1;
  if (!blocks || place < 0 || place >= static_cast<int>(blocks->size())) return CScriptBlock();
  return (*blocks)[place];
}

}  // namespace

CEngineSaveChunk::TState CVelmora::saveState() const {
  CEngineSaveChunk::TState state;
  state.caret = m_caret;
  state.caret.savedBlock = lastExecuted(m_scripts, m_caret);
  for (const CCaret& caret : m_callStack) {
    state.callStack.push_back(caret);
    state.callStack.back().savedBlock = lastExecuted(m_scripts, caret);
  }
  state.automode = m_automode;
  state.commandSkip = m_commandSkip;
  state.settings = m_settings;
  state.macroFiles = m_macroFiles;
  state.handlers.assign(m_handlers.begin(), m_handlers.end());
  state.buttonHandlers = m_buttonHandlers;
  state.rightClickActive = m_rightClick.active();
  state.rightClickDepth = m_rightClick.extraDepth();
  return state;
}

void CVelmora::applySaveState(CEngineSaveChunk::TState state) {
  // One local frame per call, as the calls made them; their contents are not saved.
  for (std::size_t i = 0; i < m_callStack.size(); ++i) m_variables->popFrame();
  for (std::size_t i = 0; i < state.callStack.size(); ++i) m_variables->pushFrame();
  m_callStack = std::move(state.callStack);
  m_caret = std::move(state.caret);
  m_caret.resetWait();
  m_deferredHandlers.clear();
  m_settings = std::move(state.settings);
  if (!state.macroFiles.empty()) m_macroFiles = std::move(state.macroFiles);
  for (std::size_t i = 0; i < m_handlers.size(); ++i)
    m_handlers[i] = i < state.handlers.size() ? state.handlers[i] : CScriptBlock();
  m_buttonHandlers = std::move(state.buttonHandlers);
  m_rightClick.restore(state.rightClickActive, state.rightClickDepth);
  // The modes come back without their in/out handlers: those would move the caret.
  m_automode = state.automode;
  m_commandSkip = state.commandSkip;
  m_controlSkip = false;
  setStatusVariable("s.status.automode", m_automode ? 1 : 0);
  setStatusVariable("s.status.commandskip", m_commandSkip ? 1 : 0);
  setStatusVariable("s.status.controlskip", 0);
}

void CVelmora::requestAutosave() {
  m_saveData->closeAutosave();
}

}  // namespace velmora
