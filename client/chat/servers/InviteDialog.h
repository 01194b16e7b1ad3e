#pragma once

#include "client/chat/ChatRecords.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <optional>

namespace parlevo::core {
class ApiCatalogue;
class Localizer;
class SessionStore;
} // namespace parlevo::core

namespace parlevo::chat {

class ServerStore;

// The address an invite is shared as: the web origin, the interface
// language ("en" or "tr"), "/invite/" and the code.
QString inviteLink(const QUrl& webOrigin, const QString& language, const QString& code);

// "Create invite" of the server menu: a fresh invite each time it opens and
// each time the permanent switch changes (the earlier ones stay), its code,
// link, lifetime and uses, and copying the link or the code.
class InviteDialog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The invite dialog belongs to the workspace.")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY stateChanged)
    Q_PROPERTY(bool offersPermanent READ offersPermanent NOTIFY stateChanged)
    Q_PROPERTY(bool permanent READ isPermanent WRITE setPermanent NOTIFY stateChanged)
    Q_PROPERTY(bool preparing READ isPreparing NOTIFY stateChanged)
    Q_PROPERTY(QString body READ body NOTIFY stateChanged)
    Q_PROPERTY(QString code READ code NOTIFY stateChanged)
    Q_PROPERTY(QString link READ link NOTIFY stateChanged)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY stateChanged)
    Q_PROPERTY(QString lifetimeChip READ lifetimeChip NOTIFY stateChanged)
    Q_PROPERTY(QString usesText READ usesText NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool linkCopied READ linkCopied NOTIFY copiedChanged)
    Q_PROPERTY(bool codeCopied READ codeCopied NOTIFY copiedChanged)

public:
    struct Services {
        core::ApiCatalogue& api;
        core::Localizer& localizer;
        core::SessionStore& session;
        ServerStore& servers;
        QUrl webOrigin;
    };

    explicit InviteDialog(Services services, QObject* parent = nullptr);

    bool isOpen() const { return m_open; }
    bool canCreate() const;
    // The switch is offered to those who may also manage invites.
    bool offersPermanent() const;
    bool isPermanent() const { return m_permanent; }
    void setPermanent(bool permanent);
    bool isPreparing() const { return m_preparing; }
    QString body() const;
    QString code() const { return m_invite ? m_invite->code : QString(); }
    QString link() const;
    QString expiryText() const;
    QString lifetimeChip() const;
    QString usesText() const;
    QString error() const { return m_error; }
    bool linkCopied() const { return m_copied == Copied::Link; }
    bool codeCopied() const { return m_copied == Copied::Code; }

    // For the active server.
    Q_INVOKABLE void show();
    // Not while an invite is being prepared.
    Q_INVOKABLE void close();
    Q_INVOKABLE void copyLink();
    Q_INVOKABLE void copyCode();

    // A new invite of the current kind; waits for it.
    QCoro::Task<> prepare();

signals:
    void openChanged();
    void stateChanged();
    void copiedChanged();

private:
    enum class Copied { None, Link, Code };
    const Server* server() const;
    QString userId() const;
    void copy(const QString& text, Copied what);

    Services m_services;
    QString m_serverId;
    bool m_open = false;
    bool m_permanent = false;
    bool m_preparing = false;
    std::optional<core::Invite> m_invite;
    QString m_error;
    // Which invite a preparation belongs to: a newer one wins.
    quint64 m_generation = 0;
    Copied m_copied = Copied::None;
    QTimer m_copiedTimer;
};

} // namespace parlevo::chat
