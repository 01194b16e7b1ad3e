/*
 * Remembers where a press began and reports a drag once, when a later move has gone far enough
 * from that point.
 */
#include "client/app/shell/WindowDragTracker.h"

#include <cmath>

namespace parlevo::core {

void WindowDragTracker::press(qreal x, qreal y) {
    m_pressedAt = QPointF(x, y);
}

bool WindowDragTracker::move(qreal x, qreal y) {
    if (!m_pressedAt)
        return false;
    // Each axis is tested alone: from (10, 10), a move to (13, 13) is still a click, while (14,
    // 10) starts a drag.
    if (std::abs(x - m_pressedAt->x()) < kThreshold && std::abs(y - m_pressedAt->y()) < kThreshold)
        return false;
    // Forgetting the press makes later moves return false until the next press.
    m_pressedAt.reset();
    return true;
}

void WindowDragTracker::release() {
    m_pressedAt.reset();
}

} // namespace parlevo::core
