#pragma once

#include <QObject>

namespace parlevo::core {

// Lets a caller abandon a request it no longer needs (link previews).
class CancelSignal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void cancel() {
        m_cancelled = true;
        emit cancelled();
    }
    bool isCancelled() const { return m_cancelled; }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

} // namespace parlevo::core
