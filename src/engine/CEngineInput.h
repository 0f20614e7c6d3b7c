// CEngineInput: the engine's input (CVelmoraInput over an input source), its key
// configuration and the mouse cursor, answering the engine core's role questions and
// doing the "mouse" tag's work. A frame hook runs before each sample, so a driver (the
// headless autoclick) can press keys for that frame.
#pragma once

#include <functional>
#include <memory>

#include "input/CMouseCursor.h"
#include "input/CVelmoraInput.h"
#include "input/CVelmoraKeyConfig.h"
#include "input/CVelmoraTouch.h"
#include "script/IRoleInput.h"

namespace velmora {

class CEngineInput : public IRoleInput {
 public:
  // cursor shows, hides and moves the system pointer; without one the cursor rules
  // still run but nothing on screen follows them.
  explicit CEngineInput(std::shared_ptr<IInputSource> source,
                        std::shared_ptr<ICursorControl> cursor = nullptr);

  void setFrameHook(std::function<void()> hook) { m_frameHook = std::move(hook); }
  CVelmoraInput& input() { return m_input; }
  CVelmoraKeyConfig& keyConfig() { return *m_keyConfig; }
  CVelmoraTouch* touch() override { return m_touch.get(); }
  void setTouchHold(bool enabled) override { m_touch->setUseTouchHold(enabled); }
  const std::vector<TTextEvent>& textEvents() const override { return m_textEvents; }
  IInputSource* source() override { return &m_input.source(); }
  CMouseCursor& cursor() { return m_cursor; }

  void update(int now) override;
  bool roleDecided(int role) const override { return m_keyConfig->isRoleDecided(role); }
  bool roleDown(int role) const override { return m_keyConfig->isRoleDown(role); }
  bool keyDecided(int virtualKey) const override { return m_input.isDecide(virtualKey); }
  TPointerState pointerState() const override;
  bool keyPushed(int key, bool repeat) const override {
    return repeat ? m_input.isPush(key) : m_input.isDecide(key);
  }
  void resetRoles() override { m_keyConfig = std::make_unique<CVelmoraKeyConfig>(&m_input); }
  void windowEvent(const platform::WindowEvent& event, int now) override;
  bool configureRole(int role, const std::vector<int>& codes) override;
  void setScreenLayout(float scale, float offsetX, float offsetY) override;
  std::vector<const char*> mouse(const std::map<std::string, std::string>& parameters) override {
    return m_cursor.runTag(parameters, m_input);
  }
  void updateCursor(int now) override { m_cursor.update(now); }
  void showCursor() override { m_cursor.setHidden(false); }
  CVelmoraInput* keyState() override { return &m_input; }
  ISerializable* keyConfiguration() override { return m_keyConfig.get(); }
  int mouseSetting() const override { return m_cursor.autoHideDelay(); }
  void setMouseSetting(int milliseconds) override { m_cursor.setAutoHide(milliseconds); }

 private:
  mutable CVelmoraInput m_input;
  std::shared_ptr<CVelmoraTouch> m_touch;
  std::vector<TTextEvent> m_textEvents;
  std::unique_ptr<CVelmoraKeyConfig> m_keyConfig;
  CMouseCursor m_cursor;
  std::function<void()> m_frameHook;
};

}  // namespace velmora
