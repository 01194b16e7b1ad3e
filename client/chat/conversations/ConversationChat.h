#pragma once

#include "client/chat/composer/TypingAnnouncer.h"
#include "client/chat/conversations/ConversationTexts.h"
#include "client/core/records/ConversationRecords.h"
#include "client/core/records/MessageRecords.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <memory>
#include <optional>

namespace parlevo::desktop {
class ExternalLinkStore;
} // namespace parlevo::desktop

namespace parlevo::core {
class ConversationApi;
class HubClient;
class LinkPreviewApi;
class Localizer;
class NotificationApi;
class RealtimeStore;
class SessionStore;
class ToastStore;
class UserApi;
} // namespace parlevo::core

namespace parlevo::chat {

class ConversationStore;
class InviteCards;
class LinkPreviewResolver;
class ReactionController;
class ReportDialog;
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
    Q_MOC_INCLUDE("client/chat/linkpreview/LinkPreviewResolver.h")
    Q_MOC_INCLUDE("client/chat/reactions/ReactionController.h")
    Q_MOC_INCLUDE("client/chat/messageactions/ReportDialog.h")
    Q_PROPERTY(QString conversationId READ conversationIdText NOTIFY conversationChanged)
    // Neither a conversation nor a draft contact: the empty panel.
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY conversationChanged)
    // A person without a conversation yet.
    Q_PROPERTY(bool isDraft READ isDraft NOTIFY conversationChanged)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY summaryChanged)
    Q_PROPERTY(QString title READ title NOTIFY summaryChanged)
    // A group's own name (empty when it has none), for the dialogs that
    // change it.
    Q_PROPERTY(QString groupName READ groupName NOTIFY summaryChanged)
    // The other person's user name (direct conversations and drafts).
    Q_PROPERTY(QString otherUsername READ otherUsername NOTIFY summaryChanged)
    Q_PROPERTY(int memberCount READ memberCount NOTIFY summaryChanged)
    // "GR" for a group, else the title's first letter; the other person's
    // picture, if any.
    Q_PROPERTY(QString avatarText READ avatarText NOTIFY summaryChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY summaryChanged)
    // The texts around the messages, in the interface language
    // (ConversationTexts.h).
    Q_PROPERTY(QString kicker READ kicker NOTIFY summaryChanged)
    Q_PROPERTY(QString typeChip READ typeChip NOTIFY summaryChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY summaryChanged)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY summaryChanged)
    Q_PROPERTY(QString leadLabel READ leadLabel NOTIFY summaryChanged)
    Q_PROPERTY(QString leadText READ leadText NOTIFY summaryChanged)
    Q_PROPERTY(QString composerPlaceholder READ composerPlaceholder NOTIFY summaryChanged)
    // When the last message came, as the header's chip says it; empty
    // without one.
    Q_PROPERTY(QString lastMessageText READ lastMessageText NOTIFY summaryChanged)
    // userId, name, label (with the owner's suffix), username, avatarUrl,
    // initial, presence, presenceColour, isOwner, canRemove of each member.
    Q_PROPERTY(QVariantList members READ members NOTIFY summaryChanged)
    // The other person of a direct conversation or draft: userId, name,
    // username, avatarUrl, initial, presenceLabel, presenceColour,
    // friendSinceText, sharedServerLabel, sharedServerCount; empty for a
    // group or nothing shown.
    Q_PROPERTY(QVariantMap contact READ contact NOTIFY summaryChanged)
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
    // Reactions on the shown conversation's messages (any that is not
    // deleted; nobody manages others' reactions), with the user's own
    // custom emoji in the picker.
    Q_PROPERTY(parlevo::chat::ReactionController* reactions READ reactions CONSTANT)
    Q_PROPERTY(parlevo::chat::ReportDialog* report READ report CONSTANT)
    // The composer's draft address and its card.
    Q_PROPERTY(parlevo::chat::LinkPreviewResolver* linkPreview READ linkPreview CONSTANT)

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
        // The picker's custom emoji, the draft's link preview and opening
        // links. Without them the picker lists no custom emoji, previews do
        // not resolve and links do not open.
        core::UserApi* users = nullptr;
        core::LinkPreviewApi* linkPreviews = nullptr;
        desktop::ExternalLinkStore* externalLinks = nullptr;
    };

    struct Options {
        // How long a draft's address stays unchanged before it resolves.
        int linkPreviewDelayMs = 350;
    };

    ConversationChat(Services services, Options options, QObject* parent = nullptr);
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
    QString groupName() const;
    QString otherUsername() const;
    int memberCount() const;
    QString avatarText() const;
    QString avatarUrl() const;
    QString kicker() const;
    QString typeChip() const;
    QString subtitle() const;
    QString summaryText() const;
    QString leadLabel() const;
    QString leadText() const;
    QString composerPlaceholder() const;
    QString lastMessageText() const;
    QVariantList members() const;
    QVariantMap contact() const;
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
    ReactionController* reactions() const { return m_reactions.get(); }
    ReportDialog* report() const { return m_report.get(); }
    LinkPreviewResolver* linkPreview() const { return m_linkPreview.get(); }

    // The opening load of the shown conversation (following it starts it).
    QCoro::Task<> open();
    Q_INVOKABLE void loadOlder();
    QCoro::Task<> loadOlderPage();
    // The composer's text changed (the user typed): kept, and announced as
    // typing.
    Q_INVOKABLE void textEdited(const QString& text);
    Q_INVOKABLE void send();
    // The composer's text, trimmed, with the draft's link preview (or its
    // dismissal): emptied at once, put back when the send fails and the
    // composer is still empty. True when it went out.
    QCoro::Task<bool> sendMessage();
    // A link of a message row, through the external-link confirmation.
    Q_INVOKABLE void activateLink(const QString& href);
    // A link preview card (the composer's or a message's) the same way,
    // titled.
    Q_INVOKABLE void openLinkPreview(const QString& url, const QString& title);
    // A message's `linkPreview` as its card shows it (LinkPreviewCard.h).
    Q_INVOKABLE QVariantMap linkPreviewCard(const QVariantMap& preview) const;
    // When a message was written, as its row says it: day, short month,
    // hours and minutes in the interface language.
    Q_INVOKABLE QString momentText(const QString& time) const;

signals:
    void conversationChanged();
    void summaryChanged();
    void pagingChanged();
    void sendingChanged();
    void composerTextChanged();
    void typingTextChanged();
    // The latest page replaced the list: the view shows its end.
    void latestShown();
    // A group edit of the store's dialogs ended (ConversationStore's
    // groupEditFinished), for the dialogs opened from this view.
    void groupEditFinished(bool succeeded);

private:
    QString signedInUserId() const;
    const core::ConversationSummary* summary() const;
    // The texts for what is shown now.
    ConversationViewTexts viewTexts() const;
    QString translated(const CatalogueText& text) const;
    void follow();
    void setConversation(const std::optional<QString>& conversationId);
    void setComposerText(const QString& text);
    void setSending(bool sending);

    Services m_services;
    std::unique_ptr<TimelineModel> m_timeline;
    std::unique_ptr<ReactionController> m_reactions;
    std::unique_ptr<ReportDialog> m_report;
    std::unique_ptr<LinkPreviewResolver> m_linkPreview;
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
