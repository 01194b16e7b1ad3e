#pragma once

#include "client/core/hub/RealtimeStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

namespace parlevo::core {

class SessionStore;

// The floating notice shown while a signed-in user has no live hub
// connection, with its reconnect button. Texts are catalogue keys so that
// the view follows language changes; the side notes read the same in every
// language.
class ConnectionBanner : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(QString bodyKey READ bodyKey NOTIFY changed)
    Q_PROPERTY(QString sideNote READ sideNote NOTIFY changed)
    Q_PROPERTY(QString buttonKey READ buttonKey NOTIFY changed)
    Q_PROPERTY(bool buttonEnabled READ isButtonEnabled NOTIFY changed)

public:
    using Restart = std::function<QCoro::Task<>()>;

    ConnectionBanner(RealtimeStore& realtime, SessionStore& session, Restart restart,
                     QObject* parent = nullptr);

    bool isVisible() const;
    QString titleKey() const;
    QString bodyKey() const;
    QString sideNote() const;
    QString buttonKey() const;
    bool isButtonEnabled() const;

    Q_INVOKABLE void reconnect();

signals:
    void changed();

private:
    bool isConnecting() const;
    void setPressed(bool pressed);
    static QCoro::Task<> runRestart(QPointer<ConnectionBanner> self, Restart restart);

    RealtimeStore& m_realtime;
    SessionStore& m_session;
    Restart m_restart;
    bool m_pressed = false;
};

} // namespace parlevo::core
