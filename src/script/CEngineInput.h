// CEngineInput: the engine's input (CVelmoraInput over an input source) and its key
// configuration, answering the engine core's role questions. A frame hook runs before
// each sample, so a driver (the headless autoclick) can press keys for that frame.
#pragma once

#include <functional>
#include <memory>

#include "input/CVelmoraInput.h"
#include "input/CVelmoraKeyConfig.h"
#include "script/IRoleInput.h"

namespace velmora {

class CEngineInput : public IRoleInput {
 public:
  explicit CEngineInput(std::shared_ptr<IInputSource> source);

  void setFrameHook(std::function<void()> hook) { m_frameHook = std::move(hook); }
  CVelmoraInput& input() { return m_input; }
  CVelmoraKeyConfig& keyConfig() { return *m_keyConfig; }

  void update(int now) override;
  bool roleDecided(int role) const override { return m_keyConfig->isRoleDecided(role); }
  bool roleDown(int role) const override { return m_keyConfig->isRoleDown(role); }
  bool keyDecided(int virtualKey) const override { return m_input.isDecide(virtualKey); }
  void resetRoles() override { m_keyConfig = std::make_unique<CVelmoraKeyConfig>(&m_input); }
  void windowEvent(const platform::WindowEvent& event, int now) override;
  bool configureRole(int role, const std::vector<int>& codes) override;
  void setScreenLayout(float scale, float offsetX, float offsetY) override;

 private:
  mutable CVelmoraInput m_input;
  std::unique_ptr<CVelmoraKeyConfig> m_keyConfig;
  std::function<void()> m_frameHook;
};

}  // namespace velmora
