// CTweenQueue: the queue keeps ownership of a tween until that tween's update or end
// action has returned, so completion calls cannot destroy the code that is running them.
#include "display/CTweenQueue.h"

#include <utility>

namespace velmora {

CTweenQueue::~CTweenQueue() = default;

void CTweenQueue::append(std::unique_ptr<ITween> tween) {
  if (tween && !m_ended) m_tweens.push_back(std::move(tween));
}

bool CTweenQueue::update(std::uint32_t now) {
  if (m_updating) return m_tweens.empty();  // re-entered from a completion call
  m_updating = true;
  while (!m_tweens.empty() && !m_ended) {
    if (!m_tweens.front()->update(now)) break;
    if (m_ended) break;
    m_tweens.pop_front();
  }
  m_updating = false;
  if (m_ended) {
    m_tweens.clear();
    m_ended = false;
  }
  return m_tweens.empty();
}

void CTweenQueue::stop() {
  endAll([](ITween& tween) { tween.stop(); });
}

void CTweenQueue::finish() {
  endAll([](ITween& tween) { tween.finish(); });
}

// Every tween ends in order; those already ended ignore the call. Outside an update the
// queue is emptied at once; inside one, the update empties it when its tween returns.
template <typename Action>
void CTweenQueue::endAll(Action action) {
  if (m_ended) return;
  m_ended = true;
  for (std::size_t i = 0; i < m_tweens.size(); ++i) action(*m_tweens[i]);
  if (!m_updating) m_tweens.clear();
  m_ended = m_updating;
}

}  // namespace velmora
