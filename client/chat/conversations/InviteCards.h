#pragma once

#include "client/chat/conversations/ConversationRules.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>

namespace parlevo::core {
class InviteApi;
class Localizer;
} // namespace parlevo::core

namespace parlevo::chat {

class InviteOpener;
class ServerStore;
class Workspace;

// The card a server invite sent as a message shows instead of its text:
// the invite's server and validity, and a button that joins the server (or
// opens it when the user is in it already).
class InviteCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Invite cards come from the conversation view.")
    Q_PROPERTY(QString code READ code CONSTANT)
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString serverId READ serverId NOTIFY changed)
    Q_PROPERTY(QString serverName READ serverName NOTIFY changed)
    Q_PROPERTY(QString serverIconUrl READ serverIconUrl NOTIFY changed)
    // The first letters of the server's first two words.
    Q_PROPERTY(QString serverInitials READ serverInitials NOTIFY changed)
    Q_PROPERTY(int memberCount READ memberCount NOTIFY changed)
    // The loading, unavailable or validity line, in the interface language.
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool isMember READ isMember NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(bool canActivate READ canActivate NOTIFY changed)
    Q_PROPERTY(bool busy READ isBusy NOTIFY changed)

public:
    enum class State { Loading, Unavailable, Expired, UsedUp, Temporary, Permanent };
    Q_ENUM(State)

    struct Services {
        core::Localizer& localizer;
        ServerStore& servers;
        // The time the validity is read against.
        std::function<QDateTime()> now;
        // The button's action; the card shows busy until it ends.
        std::function<QCoro::Task<>(const QString& code)> activate;
    };

    InviteCard(QString code, Services services, QObject* parent = nullptr);

    QString code() const { return m_code; }
    State state() const;
    const std::optional<core::InvitePreview>& invite() const { return m_invite; }
    QString serverId() const;
    QString serverName() const;
    QString serverIconUrl() const;
    QString serverInitials() const;
    int memberCount() const;
    QString statusText() const;
    bool isMember() const;
    QString buttonText() const;
    // Not for unavailable, expired or used-up invites, nor while busy.
    bool canActivate() const;
    bool isBusy() const { return m_busy; }

    void setLoading();
    void setInvite(std::optional<core::InvitePreview> invite);
    Q_INVOKABLE void activate();
    QCoro::Task<> run();

signals:
    void changed();

private:
    QString m_code;
    Services m_services;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<core::InvitePreview> m_invite;
};

// Every invite card of the run, one per code: an invite's details are
// fetched once and kept for the life of the client; a failed lookup is tried
// again the next time its card is asked for.
class InviteCards : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Invite cards come from the conversation view.")

public:
    using CurrentWorkspace = std::function<Workspace*()>;

    struct Services {
        core::InviteApi& invites;
        core::Localizer& localizer;
        ServerStore& servers;
        InviteOpener& opener;
        CurrentWorkspace workspace;
        std::function<QDateTime()> now = [] {
            return QDateTime::currentDateTimeUtc();
        };
    };

    explicit InviteCards(Services services, QObject* parent = nullptr);
    ~InviteCards() override;

    // The code of an invite message, or empty for any other content.
    Q_INVOKABLE QString inviteCode(const QString& content) const;
    // The card of the code (owned here); its details load when needed.
    Q_INVOKABLE parlevo::chat::InviteCard* card(const QString& code);

    // Joins the invite's server, or opens it when the user is in it.
    QCoro::Task<> activate(QString code);

private:
    QCoro::Task<> lookUp(QString code);

    Services m_services;
    QHash<QString, InviteCard*> m_cards;
};

} // namespace parlevo::chat
