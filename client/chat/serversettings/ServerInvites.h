#pragma once

#include "client/chat/serversettings/InviteHistoryModel.h"
#include "client/core/records/ServerRecords.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <optional>

Q_MOC_INCLUDE("client/chat/serversettings/InviteHistoryModel.h")

namespace parlevo::core {
class Localizer;
class ServerApi;
class SessionStore;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::chat {

class ServerStore;

// The Invites tab: what the user may do with invites, creating a 24-hour or
// permanent one, the latest link, and (for those who manage invites) the
// history with copying and deleting.
class ServerInvites : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The invites tab belongs to the server settings.")
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY accessChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
    Q_PROPERTY(bool offersPermanent READ offersPermanent NOTIFY accessChanged)
    Q_PROPERTY(QString accessChip READ accessChip NOTIFY accessChanged)
    Q_PROPERTY(QString body READ body NOTIFY accessChanged)
    Q_PROPERTY(bool permanent READ isPermanent WRITE setPermanent NOTIFY stateChanged)
    Q_PROPERTY(QString createButtonText READ createButtonText NOTIFY stateChanged)
    Q_PROPERTY(bool creating READ isCreating NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool hasLatest READ hasLatest NOTIFY stateChanged)
    Q_PROPERTY(QString latestCode READ latestCode NOTIFY stateChanged)
    Q_PROPERTY(QString latestLink READ latestLink NOTIFY stateChanged)
    Q_PROPERTY(bool latestLinkCopied READ latestLinkCopied NOTIFY stateChanged)
    Q_PROPERTY(bool latestCodeCopied READ latestCodeCopied NOTIFY stateChanged)
    Q_PROPERTY(parlevo::chat::InviteHistoryModel* history READ history CONSTANT)

public:
    struct Services {
        core::ServerApi& api;
        core::SessionStore& session;
        core::Localizer& localizer;
        core::ToastStore& toasts;
        ServerStore& servers;
        // Where invite links point.
        QUrl webOrigin;
    };

    explicit ServerInvites(Services services, QObject* parent = nullptr);

    QString serverId() const { return m_serverId; }
    // Another server drops the history, the latest invite and the switch.
    void setServerId(const QString& serverId);

    bool canCreate() const;
    bool canManage() const;
    bool offersPermanent() const { return canCreate() && canManage(); }
    QString accessChip() const;
    QString body() const;
    bool isPermanent() const { return m_permanent; }
    void setPermanent(bool permanent);
    QString createButtonText() const;
    bool isCreating() const { return m_creating; }
    bool isLoading() const { return m_loading; }
    bool hasLatest() const { return latest() != nullptr; }
    QString latestCode() const;
    QString latestLink() const;
    bool latestLinkCopied() const { return isCopied(kLatest, Copied::Link); }
    bool latestCodeCopied() const { return isCopied(kLatest, Copied::Code); }
    InviteHistoryModel* history() { return &m_history; }
    const QList<core::Invite>& invites() const { return m_invites; }

    // The tab opened: the history loads for those who manage invites.
    Q_INVOKABLE void load();
    Q_INVOKABLE void submitCreate();
    Q_INVOKABLE void submitDelete(const QString& inviteId);
    Q_INVOKABLE void copyLink(const QString& inviteId);
    Q_INVOKABLE void copyCode(const QString& inviteId);
    Q_INVOKABLE void copyLatestLink();
    Q_INVOKABLE void copyLatestCode();

    QCoro::Task<bool> loadHistory();
    QCoro::Task<bool> create();
    QCoro::Task<bool> deleteInvite(QString inviteId);

signals:
    void accessChanged();
    void stateChanged();

private:
    enum class Copied { None, Link, Code };
    static constexpr const char* kLatest = "latest";
    QString myUserId() const;
    const core::Invite* latest() const;
    QString linkOf(const QString& code) const;
    bool isCopied(const QString& target, Copied what) const;
    void copy(const QString& target, Copied what, const QString& text);
    void refreshRows();

    core::ServerApi& m_api;
    core::SessionStore& m_session;
    core::Localizer& m_localizer;
    core::ToastStore& m_toasts;
    ServerStore& m_servers;
    QUrl m_webOrigin;
    QString m_serverId;
    // Bumped by every change of server, so that an older answer is dropped.
    quint64 m_generation = 0;
    bool m_permanent = false;
    bool m_creating = false;
    bool m_loading = false;
    std::optional<core::Invite> m_created;
    QList<core::Invite> m_invites;
    QString m_deletingId;
    InviteHistoryModel m_history;
    QString m_copiedTarget;
    Copied m_copied = Copied::None;
    QTimer m_copiedTimer;
    // Lifetimes count down while the tab shows.
    QTimer m_clock;
};

} // namespace parlevo::chat
