#pragma once

#include "client/chat/social/SocialRules.h"
#include "client/core/records/UserRecords.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <memory>
#include <optional>

namespace parlevo::core {
class Localizer;
class ToastStore;
class UserApi;
template <typename T>
class SingleFlight;
} // namespace parlevo::core

namespace parlevo::chat {

class ConversationStore;
class OwnPresence;
class ServerStore;

// The profile dialog: one person's profile (in a server, when opened from
// one) with the servers and friends the user shares with them, and the
// user's private note about them. The note is saved when it loses focus
// and when the dialog closes, only when it changed, one save at a time;
// closing waits for the save.
class ProfileCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The profile dialog belongs to the signed-in workspace.")
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY profileChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY profileChanged)
    Q_PROPERTY(QString serverId READ serverId NOTIFY profileChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY summaryChanged)
    // The member's label in the server, else the display name.
    Q_PROPERTY(QString name READ name NOTIFY summaryChanged)
    // The server nickname, when it differs from the display name (not by
    // case or accents alone); empty otherwise.
    Q_PROPERTY(QString nickname READ nickname NOTIFY summaryChanged)
    Q_PROPERTY(QString username READ username NOTIFY summaryChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY summaryChanged)
    // The name's first character, upper-cased by the interface language.
    Q_PROPERTY(QString initial READ initial NOTIFY summaryChanged)
    // After the status: the friendship (with its date when known, for
    // others than the user), and the time since the member joined the
    // server the dialog was opened from.
    Q_PROPERTY(QStringList badges READ badges NOTIFY summaryChanged)
    // The first colour of the header's gradient: the member's highest
    // coloured role, else the default.
    Q_PROPERTY(QString headerColour READ headerColour NOTIFY summaryChanged)
    // The member's roles in the server, without the default role: name and
    // colour (empty for none) of each.
    Q_PROPERTY(QVariantList roles READ roles NOTIFY summaryChanged)
    Q_PROPERTY(bool isSelf READ isSelf NOTIFY summaryChanged)
    Q_PROPERTY(bool isBot READ isBot NOTIFY summaryChanged)
    Q_PROPERTY(bool isFriend READ isFriend NOTIFY summaryChanged)
    Q_PROPERTY(QString friendsSince READ friendsSince NOTIFY summaryChanged)
    Q_PROPERTY(bool canMessage READ canMessage NOTIFY summaryChanged)
    Q_PROPERTY(QString status READ statusName NOTIFY statusChanged)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY statusChanged)
    Q_PROPERTY(QString statusColour READ statusColour NOTIFY statusChanged)
    // serverId, name, initial, iconUrl, memberCount of each.
    Q_PROPERTY(QVariantList mutualServers READ mutualServers NOTIFY summaryChanged)
    // userId, name, username, avatarUrl, initial of each.
    Q_PROPERTY(QVariantList mutualFriends READ mutualFriends NOTIFY summaryChanged)
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    Q_PROPERTY(int noteLength READ noteLength NOTIFY noteChanged)
    Q_PROPERTY(int noteMaxLength READ noteMaxLength CONSTANT)
    Q_PROPERTY(bool noteLoading READ isNoteLoading NOTIFY noteChanged)
    Q_PROPERTY(bool noteSaving READ isNoteSaving NOTIFY noteChanged)
    Q_PROPERTY(bool messaging READ isMessaging NOTIFY messagingChanged)

public:
    struct Services {
        core::UserApi& users;
        core::Localizer& localizer;
        core::ToastStore& toasts;
        ServerStore& servers;
        OwnPresence& presence;
        ConversationStore& conversations;
    };

    explicit ProfileCard(Services services, QObject* parent = nullptr);
    ~ProfileCard() override;

    bool isOpen() const { return !m_userId.isEmpty(); }
    QString userId() const { return m_userId; }
    QString serverId() const { return m_serverId; }
    bool isLoading() const { return isOpen() && !m_summary; }
    const std::optional<core::ProfileSummary>& summary() const { return m_summary; }
    QString name() const;
    QString nickname() const;
    QString username() const;
    QString avatarUrl() const;
    QString initial() const;
    QStringList badges() const;
    QString headerColour() const;
    QVariantList roles() const;
    bool isSelf() const { return m_summary && m_summary->isCurrentUser; }
    bool isBot() const { return m_summary && m_summary->isBot; }
    bool isFriend() const { return m_summary && m_summary->isFriend; }
    QString friendsSince() const;
    bool canMessage() const { return m_summary && !isSelf() && !isBot(); }
    PresenceStatus status() const;
    QString statusName() const { return core::presenceName(status()); }
    QString statusLabel() const;
    QString statusColour() const { return presenceColour(status()); }
    QVariantList mutualServers() const;
    QVariantList mutualFriends() const;
    QString note() const { return m_note; }
    int noteLength() const { return static_cast<int>(m_note.size()); }
    int noteMaxLength() const { return kNoteMaxLength; }
    bool isNoteLoading() const { return m_noteLoading; }
    bool isNoteSaving() const { return m_noteSaving; }
    bool isMessaging() const { return m_messaging; }

    // Opens the dialog on the person (in the server, when given) and loads
    // the profile and the note side by side.
    Q_INVOKABLE void openProfile(const QString& userId, const QString& serverId = {});
    QCoro::Task<> load();
    // The text area changed; longer text is cut to the limit.
    Q_INVOKABLE void editNote(const QString& text);
    // The text area lost focus.
    Q_INVOKABLE void saveNote();
    // False when the save failed (the note went back to the saved text).
    QCoro::Task<bool> saveNoteNow();
    Q_INVOKABLE void close();
    QCoro::Task<> closeProfile();
    // The message button: the direct conversation with the person, made
    // when there is none, opens in the friends workspace.
    Q_INVOKABLE void message();
    QCoro::Task<bool> openMessage();

signals:
    void profileChanged();
    void summaryChanged();
    void statusChanged();
    void noteChanged();
    void messagingChanged();

private:
    // One save; the card may be gone by the time it answers.
    static QCoro::Task<bool> runSave(QPointer<ProfileCard> card, Services services, QString userId,
                                     QString text);
    void clear();

    Services m_services;
    std::unique_ptr<core::SingleFlight<bool>> m_saves;
    QString m_userId;
    QString m_serverId;
    // Bumped by every open, so that answers for an earlier profile are
    // dropped.
    quint64 m_generation = 0;
    std::optional<core::ProfileSummary> m_summary;
    QString m_note;
    QString m_savedNote;
    bool m_noteLoading = false;
    bool m_noteSaving = false;
    bool m_messaging = false;
};

} // namespace parlevo::chat
