// CFrameStep: a frame participant made of plain functions, for the engine's own steps
// and for subsystems that need no class of their own. An absent function does nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "script/IFrameParticipant.h"

namespace velmora {

class CFrameStep : public IFrameParticipant {
 public:
  using Step = std::function<void(std::uint32_t now)>;

  CFrameStep(Step update, Step keepAlive = {}, std::function<void()> reset = {})
      : m_update(std::move(update)), m_keepAlive(std::move(keepAlive)), m_reset(std::move(reset)) {}

  void update(std::uint32_t now) override {
    if (m_update) m_update(now);
  }
  void keepAlive(std::uint32_t now) override {
    if (m_keepAlive) m_keepAlive(now);
  }
  void reset() override {
    if (m_reset) m_reset();
  }

 private:
  Step m_update;
  Step m_keepAlive;
  std::function<void()> m_reset;
};

}  // namespace velmora
