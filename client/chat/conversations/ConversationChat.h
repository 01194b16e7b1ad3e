#pragma once

#include "client/chat/composer/TypingAnnouncer.h"
#include "client/core/records/MessageRecords.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <memory>
#include <optional>

namespace parlevo::core {
class ConversationApi;
class HubClient;
class Localizer;
class NotificationApi;
class RealtimeStore;
class SessionStore;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::chat {

class ConversationStore;
class InviteCards;
class SocialStore;
class TimelineModel;
class TimelineStore;

// The conversation the friends workspace shows: the selected conversation,
// or the person a first message is being written to. It follows the
// conversation store's selection while shown; a new conversation leaves
// the old one's hub group, joins the new one's, reads its notifications and
// loads its latest page. Sending to a draft contact first makes the direct
// conversation.
class ConversationChat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The conversation view's controller belongs to the workspace.")
    Q_MOC_INCLUDE("client/chat/timeline/TimelineModel.h")
    Q_MOC_INCLUDE("client/chat/conversations/InviteCards.h")
    Q_PROPERTY(QString conversationId READ conversationIdText NOTIFY conversationChanged)
    // Neither a conversation nor a draft contact: the empty panel.
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY conversationChanged)
    // A person without a conversation yet.
    Q_PROPERTY(bool isDraft READ isDraft NOTIFY conversationChanged)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY summaryChanged)
    Q_PROPERTY(QString title READ title NOTIFY summaryChanged)
    // The other person's user name (direct conversations and drafts).
    Q_PROPERTY(QString otherUsername READ otherUsername NOTIFY summaryChanged)
    Q_PROPERTY(int memberCount READ memberCount NOTIFY summaryChanged)
    // userId, name, avatarUrl, presence, isOwner, canRemove of each member.
    Q_PROPERTY(QVariantList members READ members NOTIFY summaryChanged)
    Q_PROPERTY(bool canAddPeople READ canAddPeople NOTIFY summaryChanged)
    Q_PROPERTY(bool canRename READ canRename NOTIFY summaryChanged)
    Q_PROPERTY(bool canLeave READ canLeave NOTIFY summaryChanged)
    Q_PROPERTY(parlevo::chat::TimelineModel* timeline READ timeline CONSTANT)
    Q_PROPERTY(bool loading READ isLoading NOTIFY pagingChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY pagingChanged)
    Q_PROPERTY(bool loadingOlder READ isLoadingOlder NOTIFY pagingChanged)
    Q_PROPERTY(bool sending READ isSending NOTIFY sendingChanged)
    Q_PROPERTY(QString composerText READ composerText NOTIFY composerTextChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY composerTextChanged)
    Q_PROPERTY(QString typingText READ typingText NOTIFY typingTextChanged)
    Q_PROPERTY(parlevo::chat::InviteCards* invites READ invites CONSTANT)

public:
    struct Services {
        core::ConversationApi& api;
        core::NotificationApi& notifications;
        core::HubClient& hub;
        core::RealtimeStore& realtime;
        core::SessionStore& session;
        core::Localizer& localizer;
        core::ToastStore& toasts;
        ConversationStore& conversations;
        SocialStore& social;
        TimelineStore& timelines;
        InviteCards& invites;
    };

    explicit ConversationChat(Services services, QObject* parent = nullptr);
    ~ConversationChat() override;

    // Whether the friends workspace is on screen; hidden, the view holds
    // no conversation (and no hub group).
    void setShown(bool shown);
    const std::optional<QString>& conversationId() const { return m_conversationId; }
    QString conversationIdText() const { return m_conversationId.value_or(QString()); }
    bool isEmpty() const { return !m_conversationId && !isDraft(); }
    bool isDraft() const;
    bool isGroup() const;
    QString title() const;
    QString otherUsername() const;
    int memberCount() const;
    QVariantList members() const;
    bool canAddPeople() const;
    bool canRename() const;
    bool canLeave() const;
    TimelineModel* timeline() const { return m_timeline.get(); }
    bool isLoading() const;
    bool hasMore() const;
    bool isLoadingOlder() const { return m_loadingOlder; }
    bool isSending() const { return m_sending; }
    QString composerText() const { return m_composerText; }
    bool canSend() const { return !m_sending && !m_composerText.trimmed().isEmpty(); }
    QString typingText() const;
    InviteCards* invites() const { return &m_services.invites; }

    // The opening load of the shown conversation (following it starts it).
    QCoro::Task<> open();
    Q_INVOKABLE void loadOlder();
    QCoro::Task<> loadOlderPage();
    // The composer's text changed (the user typed): kept, and announced as
    // typing.
    Q_INVOKABLE void textEdited(const QString& text);
    Q_INVOKABLE void send();
    // The composer's text, trimmed: emptied at once, put back when the send
    // fails and the composer is still empty. True when it went out.
    QCoro::Task<bool> sendMessage();

signals:
    void conversationChanged();
    void summaryChanged();
    void pagingChanged();
    void sendingChanged();
    void composerTextChanged();
    void typingTextChanged();
    // The latest page replaced the list: the view shows its end.
    void latestShown();

private:
    QString signedInUserId() const;
    void follow();
    void setConversation(const std::optional<QString>& conversationId);
    void setComposerText(const QString& text);
    void setSending(bool sending);

    Services m_services;
    std::unique_ptr<TimelineModel> m_timeline;
    TypingAnnouncer m_typing;
    bool m_shown = false;
    std::optional<QString> m_conversationId;
    // Bumped by every opening load, so that an older one's answer is dropped.
    quint64 m_openGeneration = 0;
    // Messages that reached the conversation while its latest page was on
    // its way; the page replaces the list, so they are put back after it.
    QList<core::Message> m_arrivedWhileOpening;
    bool m_opening = false;
    bool m_loadingOlder = false;
    bool m_sending = false;
    QString m_composerText;
};

} // namespace parlevo::chat
