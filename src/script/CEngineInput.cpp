// The engine's input and key roles.
#include "script/CEngineInput.h"

namespace velmora {

CEngineInput::CEngineInput(std::shared_ptr<IInputSource> source)
    : m_input(std::move(source)), m_keyConfig(std::make_unique<CVelmoraKeyConfig>(&m_input)) {}

void CEngineInput::update(int now) {
  if (m_frameHook) m_frameHook();
  m_input.update(now);
}

}  // namespace velmora
