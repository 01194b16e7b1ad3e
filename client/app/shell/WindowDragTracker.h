#pragma once

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace parlevo::core {

// Tells a click on the title bar from a drag: the window only starts moving
// once the pointer has travelled a few pixels with the button held, so a
// plain click (or the first half of a double-click) never jerks the window.
class WindowDragTracker : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr qreal kThreshold = 4.0;

    using QObject::QObject;

    // A primary-button press in the bar.
    Q_INVOKABLE void press(qreal x, qreal y);
    // True exactly once per press: when the move reaches the threshold, at
    // which point the caller starts the native drag.
    Q_INVOKABLE bool move(qreal x, qreal y);
    // Button released or pointer left the bar.
    Q_INVOKABLE void release();

private:
    std::optional<QPointF> m_pressedAt;
};

} // namespace parlevo::core
