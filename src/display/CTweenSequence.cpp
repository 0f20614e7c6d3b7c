// CTweenSequence: an open queue is owned here until it is closed, so tweens appended to
// it do not run, and their start values are not applied, before the whole chain starts.
#include "display/CTweenSequence.h"

#include <algorithm>
#include <utility>

namespace velmora {

bool CTweenSequence::open() {
  if (m_queue) return true;
  m_queue = std::make_unique<CTweenQueue>();
  m_nodeIds.clear();
  return false;
}

void CTweenSequence::discard() {
  if (m_queue) m_queue->stop();
  m_queue.reset();
  m_nodeIds.clear();
}

int CTweenSequence::start(std::unique_ptr<ITween> tween, const std::string& nodeId,
                          CTweenRegistry& registry) {
  if (!m_queue) return registry.add(std::move(tween));
  m_queue->append(std::move(tween));
  if (std::find(m_nodeIds.begin(), m_nodeIds.end(), nodeId) == m_nodeIds.end()) m_nodeIds.push_back(nodeId);
  return -1;
}

int CTweenSequence::close(CTweenRegistry& registry, std::vector<std::string>& nodeIds) {
  nodeIds.clear();
  if (!m_queue) return -1;
  nodeIds.swap(m_nodeIds);
  return registry.add(std::move(m_queue));
}

}  // namespace velmora
