// The engine's input and key roles.
#include "engine/CEngineInput.h"

namespace velmora {

CEngineInput::CEngineInput(std::shared_ptr<IInputSource> source, std::shared_ptr<ICursorControl> cursor)
    : m_input(std::move(source)),
      m_touch(std::make_shared<CVelmoraTouch>(m_input)),
      m_keyConfig(std::make_unique<CVelmoraKeyConfig>(&m_input)),
      m_cursor(std::move(cursor)) {
  m_input.setTouchSource(m_touch);
  // Touch stays unavailable unless the source reports a touch device at construction.
  m_touch->setAvailable(m_input.source().hasTouchDevice());
}

// Touch first: a finger that went down this frame already holds the left button when
// the keyboard and mouse are sampled.
void CEngineInput::update(int now) {
  if (m_frameHook) m_frameHook();
  IInputSource& source = m_input.source();
  // The touch side works in unsigned milliseconds, so a negative now would wrap around to a very
  // large time.
  const auto time = static_cast<std::uint32_t>(now);
  for (const TTouchEvent& event : source.takeTouchEvents()) m_touch->apply(event, time);
  m_touch->update(time);
  m_textEvents = source.takeTextEvents();
  m_input.update(now);
}

bool CEngineInput::configureRole(int role, const std::vector<int>& codes) {
  // The role is cleared first, so the codes replace the old ones and an empty list leaves the role
  // with none; the call always reports success.
  m_keyConfig->clearRole(role);
  for (int code : codes) m_keyConfig->addKey(role, code);
  return true;
}

void CEngineInput::windowEvent(const platform::WindowEvent& event, int now) {
  applyWindowInputEvent(event, m_input, &m_cursor, now);
}

void CEngineInput::setScreenLayout(float scale, float offsetX, float offsetY) {
  m_input.setScale(scale);
  m_input.setOffset(offsetX, offsetY);
}

IRoleInput::TPointerState CEngineInput::pointerState() const {
  TPointerState pointer;
  const TPoint<float> position = m_input.getMousePoint();
  pointer.x = position.x;
  pointer.y = position.y;
  // Button 1 is treated as the left button by all three queries.
  pointer.leftDecide = m_input.isDecide(1);
  pointer.leftDown = m_input.isDown(1);
  pointer.leftDownEdge = m_input.isDownEdge(1);
  return pointer;
}

}  // namespace velmora
