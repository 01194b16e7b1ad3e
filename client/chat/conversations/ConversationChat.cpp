/*
 * Runs the view of one conversation. Signals of the conversation store lead to follow(), which
 * works out what should be shown and passes a change to setConversation(); that moves the hub
 * group, timeline, reactions and report dialog over and starts open() to load the summary and the
 * first page. The coroutines may finish after the user has moved on or this object is gone, so
 * they check a QPointer and, where it matters, the conversation before touching members. Sending
 * also creates the conversation when only a draft contact is shown. The texts are computed from
 * the stores when asked for, and signals tell the view to ask again.
 */
#include "client/chat/conversations/ConversationChat.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/chatview/ChannelChat.h"
#include "client/chat/conversations/ConversationStore.h"
#include "client/chat/conversations/InviteCards.h"
#include "client/chat/linkpreview/LinkPreviewCard.h"
#include "client/chat/linkpreview/LinkPreviewResolver.h"
#include "client/chat/messageactions/PanelTexts.h"
#include "client/chat/messageactions/ReportDialog.h"
#include "client/chat/reactions/ReactionController.h"
#include "client/chat/social/SocialStore.h"
#include "client/chat/timeline/ContentMarkup.h"
#include "client/chat/timeline/TimelineModel.h"
#include "client/chat/timeline/TimelineStore.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ApiError.h"
#include "client/core/api/ConversationApi.h"
#include "client/core/api/NotificationApi.h"
#include "client/core/async/Fetched.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/hub/HubClient.h"
#include "client/core/hub/RealtimeStore.h"
#include "client/core/i18n/LocaleFormatter.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/i18n/UiLocale.h"
#include "client/core/session/SessionStore.h"
#include "client/desktop/ExternalLinkStore.h"
#include "client/ui/DisplayText.h"

#include <QPointer>
#include <QVariantMap>

namespace parlevo::chat {

ConversationChat::ConversationChat(Services services, QObject* parent)
    : ConversationChat(services, Options{}, parent) {}

ConversationChat::ConversationChat(Services services, Options options, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_timeline(std::make_unique<TimelineModel>())
    , m_reactions(std::make_unique<ReactionController>(
          ReactionEndpoints::conversations(services.api, services.users),
          ReactionController::Services{services.timelines, services.toasts, services.localizer}))
    , m_report(std::make_unique<ReportDialog>(ReportDialog::Services{
          [&api = services.api](QString conversationId, QString messageId,
                                std::optional<QString> reason) {
              // A report without a reason is sent with an empty one.
              return api.reportMessage(std::move(conversationId), std::move(messageId),
                                       reason.value_or(QString()));
          },
          [this](const QString& conversationId, const QString& messageId) {
              // Looked up when asked, so a message that was deleted or has left the timeline in
              // the meantime no longer qualifies, and neither does the user's own.
              const core::Message* message =
                  m_services.timelines.message(conversationId, messageId);
              return message && !message->isDeleted && message->authorId != signedInUserId();
          },
          services.toasts, services.localizer}))
    , m_linkPreview(std::make_unique<LinkPreviewResolver>(
          LinkPreviewResolver::through(services.linkPreviews), options.linkPreviewDelayMs))
    , m_typing(
          [this] {
              // The id is read when the announcement goes out, so it reaches the conversation
              // shown at that moment; a draft contact has none and gets no announcement.
              if (m_conversationId)
                  core::fireAndForget(m_services.hub.sendConversationTyping(*m_conversationId),
                                      lcChat, "[app] announcing typing");
          },
          [this] { return m_services.hub.isConnected(); }) {
    ConversationStore& conversations = m_services.conversations;
    // A new selection and a new draft contact go to the same slot, because either can change what
    // is shown and follow() compares the result with the present state.
    connect(&conversations, &ConversationStore::selectionChanged, this, &ConversationChat::follow);
    connect(&conversations, &ConversationStore::draftContactChanged, this,
            &ConversationChat::follow);
    connect(&conversations, &ConversationStore::conversationsChanged, this,
            &ConversationChat::summaryChanged);
    // The friends overview matters here because canAddPeople() reads the friends list from it.
    connect(&m_services.social, &SocialStore::overviewChanged, this,
            &ConversationChat::summaryChanged);
    connect(&conversations, &ConversationStore::groupEditFinished, this,
            &ConversationChat::groupEditFinished);

    TimelineStore& timelines = m_services.timelines;
    // Timeline signals name the timeline they concern; those of other conversations are dropped
    // here.
    const auto paging = [this](const QString& timelineId) {
        if (timelineId == conversationIdText())
            emit pagingChanged();
    };
    // Notes messages that arrive while open() waits for the first page, since that page may have
    // been put together before they were sent; open() appends them again after it. The signal
    // carries just the timeline id, so the new message is read from the end of the list, and the
    // count guards against an empty one.
    connect(&timelines, &TimelineStore::appended, this, [this](const QString& timelineId) {
        TimelineStore& store = m_services.timelines;
        if (m_opening && timelineId == conversationIdText() && store.count(timelineId) > 0)
            m_arrivedWhileOpening.append(store.at(timelineId, store.count(timelineId) - 1));
    });
    connect(&timelines, &TimelineStore::loadingChanged, this, paging);
    connect(&timelines, &TimelineStore::pagingChanged, this, paging);
    connect(&m_services.realtime, &core::RealtimeStore::typingChanged, this,
            [this](const QString& key) {
                if (key == conversationIdText())
                    emit typingTextChanged();
            });
    // The timeline model is given the translated mark and the locale as values, so both have to be
    // set again when the language changes.
    const auto look = [this] {
        core::Localizer& localizer = m_services.localizer;
        m_timeline->setEditedMark(localizer.translate(QStringLiteral("chat.edited")));
        m_timeline->setLanguage(QLocale(core::localeTag(localizer.currentLocale())));
    };
    // The summary and typing texts are translated in their getters, so these signals are enough to
    // bring them into the new language.
    connect(&m_services.localizer, &core::Localizer::localeChanged, this, [this, look] {
        look();
        emit summaryChanged();
        emit typingTextChanged();
    });
    // Who is signed in decides which member is the other person, what may be done in a group and
    // whose typing is left out.
    connect(&m_services.session, &core::SessionStore::userChanged, this, [this] {
        m_timeline->setSignedInUserId(signedInUserId());
        emit summaryChanged();
        emit typingTextChanged();
    });
    // Every message that is not deleted takes reactions; nobody manages
    // another person's.
    m_reactions->setRights(true, false);
    // Conversations show mention tokens as written.
    m_timeline->setMentionLabels(std::nullopt);
    // The connections above report later changes only, so the present user and language are
    // applied once here.
    m_timeline->setSignedInUserId(signedInUserId());
    look();
}

// Leaves the conversation in the ordinary way, which also clears the store's active conversation
// and detaches the timeline while the members still exist.
ConversationChat::~ConversationChat() {
    setConversation(std::nullopt);
}

// Empty while nobody is signed in.
QString ConversationChat::signedInUserId() const {
    const std::optional<core::SessionUser>& user = m_services.session.user();
    return user ? user->id : QString();
}

void ConversationChat::setShown(bool shown) {
    if (m_shown == shown)
        return;
    m_shown = shown;
    follow();
}

void ConversationChat::follow() {
    const QString shownId = m_services.conversations.shownConversationId();
    // A hidden view counts as having no conversation: hiding it leaves the hub group, and showing
    // it again joins and loads anew.
    const std::optional<QString> target =
        m_shown && !shownId.isEmpty() ? std::optional(shownId) : std::nullopt;
    // setConversation() emits the change signals itself, hence the return.
    if (target != m_conversationId) {
        setConversation(target);
        return;
    }
    // The same conversation (or none) with a draft contact come or gone.
    emit conversationChanged();
    emit summaryChanged();
}

// A selected conversation wins over a draft contact, so a draft ends as soon as its conversation
// is selected.
bool ConversationChat::isDraft() const {
    return m_shown && !m_conversationId && m_services.conversations.hasDraftContact();
}

// Switches to another conversation or to none. The old hub group is left before the new one is
// joined, the helpers are moved over next, and signals go out only when the members agree with
// each other.
void ConversationChat::setConversation(const std::optional<QString>& conversationId) {
    if (m_conversationId == conversationId)
        return;
    // The member already holds the new id when the leave request starts, so code that runs during
    // that call sees the new conversation.
    if (const std::optional<QString> old = std::exchange(m_conversationId, conversationId))
        core::fireAndForget(m_services.hub.leaveConversation(*old), lcChat,
                            "[app] leaving a conversation's hub group");
    m_services.conversations.setActiveConversation(m_conversationId);
    m_typing.reset();
    // The custom emoji of a conversation's picker are the user's own.
    m_reactions->setTimeline(m_conversationId,
                             m_conversationId ? std::optional(QString()) : std::nullopt);
    m_report->setTimeline(m_conversationId);
    // An older page of the previous conversation may still be on its way. loadOlderPage() does not
    // touch this flag once another conversation is shown, so it has to be cleared here or paging
    // would stay blocked.
    m_loadingOlder = false;
    m_opening = false;
    m_arrivedWhileOpening.clear();
    // Makes a running open() outdated. The id alone would not do: after going from A to none and
    // back to A it matches again, although the old run belongs to the earlier visit.
    ++m_openGeneration;
    if (m_conversationId) {
        m_timeline->setTimeline(&m_services.timelines, *m_conversationId);
        core::fireAndForget(m_services.hub.joinConversation(*m_conversationId), lcChat,
                            "[app] joining a conversation's hub group");
    } else {
        m_timeline->setTimeline(nullptr, QString());
    }
    emit conversationChanged();
    emit summaryChanged();
    emit pagingChanged();
    emit typingTextChanged();
    // Started last, because the coroutine runs at once up to its first await and already marks the
    // timeline as loading.
    if (m_conversationId)
        core::fireAndForget(open(), lcChat, "[app] opening a conversation");
}

// Loads the shown conversation and can run again for the same one; each run takes a new
// generation, and only the newest fills the timeline.
QCoro::Task<> ConversationChat::open() {
    if (!m_conversationId)
        co_return;
    const QPointer<ConversationChat> self(this);
    const QString conversationId = *m_conversationId;
    const quint64 generation = ++m_openGeneration;
    // `self` is tested first, so no member is read once this object is gone. It becomes false when
    // another conversation is shown or a newer run has started.
    const auto current = [&] {
        return self && m_openGeneration == generation && m_conversationId == conversationId;
    };
    TimelineStore& timelines = m_services.timelines;
    ConversationStore& conversations = m_services.conversations;
    // The loading mark also holds back loadOlderPage(), which would otherwise page from a list
    // that is about to be filled.
    timelines.setLoading(conversationId, true);
    m_opening = true;
    m_arrivedWhileOpening.clear();
    // Looking at a conversation reads its notifications.
    conversations.clearUnread(conversationId);
    core::fireAndForget(m_services.notifications.markConversationAsRead(conversationId), lcChat,
                        "[app] marking a conversation's notifications read");

    // Both tasks are created before either is awaited, so the two requests run side by side
    // instead of one after the other.
    QCoro::Task<core::Fetched<core::ConversationSummary>> summaryRequest =
        core::fetch(m_services.api.getConversation(conversationId));
    QCoro::Task<core::Fetched<core::MessagePage>> pageRequest =
        core::fetch(m_services.api.getMessages(conversationId));
    // Failures come back inside the results rather than as exceptions, so a failed summary does
    // not keep the messages from being shown, nor the other way round.
    core::Fetched<core::ConversationSummary> summary = co_await std::move(summaryRequest);
    core::Fetched<core::MessagePage> page = co_await std::move(pageRequest);
    // The stores go with the controller (a closing client fails what runs).
    if (!self || summary.sessionEnded || page.sessionEnded)
        co_return;
    // Stored before the check for an outdated run, since the summary is good for the conversation
    // list whatever is shown by now.
    if (summary.value)
        conversations.upsertConversationSummary(std::move(*summary.value));
    // An outdated run stops here and leaves m_opening and the noted messages to the newer one.
    if (!current())
        co_return;
    // Cleared before the noted messages are appended, or the handler for appended messages would
    // note them a second time.
    m_opening = false;
    if (page.value) {
        timelines.setMessages(conversationId, std::move(page.value->messages), page.value->hasMore,
                              page.value->oldestId);
        // The list is moved out first, so the loop does not run over a member that signal handlers
        // can reach.
        for (core::Message& message : std::exchange(m_arrivedWhileOpening, {}))
            timelines.appendMessage(std::move(message));
        emit latestShown();
    }
    m_arrivedWhileOpening.clear();
    // One toast covers both requests; if both failed, the log names the summary's code.
    if (summary.error || page.error) {
        qCWarning(lcChat) << "[app] loading a conversation failed:"
                          << (summary.error ? summary.error->code : page.error->code);
        m_services.toasts.error(m_services.localizer.translate(
            QStringLiteral("social.conversationCenter.historyLoadFailed")));
    }
    // Reached on success and on failure, so a failed load does not leave paging blocked.
    timelines.setLoading(conversationId, false);
}

bool ConversationChat::isLoading() const {
    return m_conversationId && m_services.timelines.isLoading(*m_conversationId);
}

bool ConversationChat::hasMore() const {
    return m_conversationId && m_services.timelines.hasMore(*m_conversationId);
}

void ConversationChat::loadOlder() {
    core::fireAndForget(loadOlderPage(), lcChat, "[app] loading older messages");
}

// Fetches the page before the oldest message held. Two guards keep requests from overlapping:
// m_loadingOlder for a page already under way, and the timeline's loading mark, which open() sets
// as well.
QCoro::Task<> ConversationChat::loadOlderPage() {
    if (!m_conversationId || m_loadingOlder)
        co_return;
    const QString conversationId = *m_conversationId;
    TimelineStore& timelines = m_services.timelines;
    // This id tells the server where the next page ends; without it there is nothing to page from.
    const std::optional<QString> oldestId = timelines.oldestId(conversationId);
    if (timelines.isLoading(conversationId) || !timelines.hasMore(conversationId) || !oldestId)
        co_return;
    const QPointer<ConversationChat> self(this);
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    m_loadingOlder = true;
    timelines.setLoading(conversationId, true);
    emit pagingChanged();
    try {
        QCoro::Task<core::MessagePage> request =
            m_services.api.getMessages(conversationId, oldestId);
        core::MessagePage page = co_await std::move(request);
        if (!self)
            co_return;
        // Uses the id captured at the start, so a page that arrives after the user moved on still
        // goes into its own timeline.
        timelines.prependMessages(conversationId, std::move(page.messages), page.hasMore,
                                  page.oldestId);
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] loading older messages failed:" << error.code;
        if (!self)
            co_return;
        toasts.error(localizer.translate(
            QStringLiteral("social.conversationCenter.olderMessagesLoadFailed")));
    } catch (const core::SessionEnded&) {
    }
    // Success, a failed request and an ended session all come through here, so the loading mark is
    // lifted in each case.
    if (!self)
        co_return;
    timelines.setLoading(conversationId, false);
    // For another conversation the flag is left alone, since it then speaks of that conversation's
    // own request.
    if (m_conversationId == conversationId) {
        m_loadingOlder = false;
        emit pagingChanged();
    }
}

// For typing by the user. Text set by the program goes through setComposerText() alone and neither
// announces typing nor updates the preview draft.
void ConversationChat::textEdited(const QString& text) {
    setComposerText(text);
    m_linkPreview->setDraft(text, true);
    if (m_conversationId)
        m_typing.textChanged(text);
}

void ConversationChat::setComposerText(const QString& text) {
    // Stops the loop that arises when a field bound to this text writes the same value back.
    if (m_composerText == text)
        return;
    m_composerText = text;
    emit composerTextChanged();
}

void ConversationChat::setSending(bool sending) {
    if (m_sending == sending)
        return;
    m_sending = sending;
    emit sendingChanged();
    // Sent although the text is the same, so that listeners to the composer's text look again when
    // the sending state changes.
    emit composerTextChanged();
}

void ConversationChat::send() {
    core::fireAndForget(sendMessage(), lcChat, "[app] sending a message");
}

// Sends the composer's text and gives true only when the message was accepted. The composer is
// emptied at once; a failure puts the text back and shows a toast.
QCoro::Task<bool> ConversationChat::sendMessage() {
    const QString text = m_composerText.trimmed();
    // Needs text, a signed-in user, no send under way, and a conversation or a draft contact to
    // send to.
    if (text.isEmpty() || !m_services.session.user() || m_sending ||
        (!m_conversationId && !isDraft()))
        co_return false;
    const QPointer<ConversationChat> self(this);
    TimelineStore& timelines = m_services.timelines;
    ConversationStore& conversations = m_services.conversations;
    SocialStore& social = m_services.social;
    core::ConversationApi& api = m_services.api;
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    // The preview as the draft had it when the user sent it.
    const bool suppressPreview = m_linkPreview->isSuppressed();
    // A suppressed preview is sent as the flag alone, without a card.
    std::optional<core::LinkPreview> preview =
        suppressPreview ? std::nullopt : m_linkPreview->preview();
    // The field is free for the next message while this one is on its way, but m_sending refuses a
    // second send until this one has finished.
    setComposerText({});
    setSending(true);

    // A copy, so switching conversations during the request does not redirect the message.
    std::optional<QString> conversationId = m_conversationId;
    // Holds either a refused request or a conversation that could not be started, so that both are
    // logged and shown in one place below.
    std::optional<core::ApiError> failure;
    try {
        // The first message to a person makes the conversation.
        if (!conversationId) {
            QCoro::Task<std::optional<core::ConversationSummary>> start =
                conversations.startDraftConversation();
            const std::optional<core::ConversationSummary> created = co_await std::move(start);
            if (!self)
                co_return false;
            // No conversation without an exception becomes a local error and takes the same path
            // as one from the server.
            if (created)
                conversationId = created->id;
            else
                failure = core::ApiError::local(QStringLiteral("client.no_conversation"));
        }
        if (conversationId) {
            core::MessageDraft draft;
            draft.content = text;
            draft.linkPreview = std::move(preview);
            draft.suppressLinkPreview = suppressPreview;
            QCoro::Task<core::Message> request = api.sendMessage(*conversationId, draft);
            core::Message sent = co_await std::move(request);
            if (!self)
                co_return false;
            timelines.appendMessage(std::move(sent));
        }
    } catch (const core::ApiError& error) {
        if (!self)
            co_return false;
        failure = error;
    } catch (const core::SessionEnded&) {
        co_return false;
    }
    if (failure) {
        // A refusal may come from a block or an ended friendship: the lists
        // catch up with it.
        if (failure->status == 403)
            core::fireAndForget(social.refreshOverview(), lcChat,
                                "[app] reloading the friends overview");
        qCWarning(lcChat) << "[app] sending a message failed:" << failure->code;
        toasts.error(localizer.getErrorMessage(*failure, QStringLiteral("chat.sendFailed")));
    }
    if (self) {
        // The text goes back only into an empty composer, so a message begun in the meantime is
        // not overwritten. For the same reason the preview is cleared after a success only if no
        // new text has been typed, as it would belong to that text.
        if (failure && m_composerText.isEmpty())
            setComposerText(text);
        else if (!failure && m_composerText.isEmpty())
            m_linkPreview->clear();
        setSending(false);
    }
    co_return !failure;
}

void ConversationChat::activateLink(const QString& href) {
    const LinkTarget target = linkTarget(href);
    // Only web links are passed on; the address itself is kept out of the log.
    if (target.kind != LinkTarget::Kind::Web) {
        qCWarning(lcChat) << "[app] a message link of no known kind was ignored";
        return;
    }
    // The address also serves as the title, since the link reference brings no title with it.
    openLinkPreview(target.value, target.value);
}

void ConversationChat::openLinkPreview(const QString& url, const QString& title) {
    // The external link store is optional; without it, links do nothing.
    if (m_services.externalLinks)
        m_services.externalLinks->requestExternalLink(url, title);
}

QVariantMap ConversationChat::linkPreviewCard(const QVariantMap& preview) const {
    return messagePreviewCard(preview);
}

QString ConversationChat::momentText(const QString& time) const {
    return panelMoment(time, m_services.localizer);
}

bool ConversationChat::isGroup() const {
    const core::ConversationSummary* summary =
        m_conversationId ? m_services.conversations.conversation(*m_conversationId) : nullptr;
    // The qualifier reaches the free function, which the member of the same name would otherwise
    // hide. A conversation without a summary counts as no group.
    return summary && chat::isGroup(*summary);
}

QString ConversationChat::title() const {
    const ConversationStore& conversations = m_services.conversations;
    if (m_conversationId) {
        const core::ConversationSummary* summary = conversations.conversation(*m_conversationId);
        // A conversation not listed yet reads as a direct one until its
        // summary arrives.
        if (!summary)
            return m_services.localizer.translate(
                QStringLiteral("social.conversationCenter.directConversation"));
        return conversations.title(summary, TitlePlace::View);
    }
    return isDraft() ? conversations.title(nullptr, TitlePlace::View) : QString();
}

QString ConversationChat::otherUsername() const {
    const ConversationStore& conversations = m_services.conversations;
    // draftContact() may be dereferenced here because isDraft() has just checked that there is
    // one.
    if (!m_conversationId)
        return isDraft() ? conversations.draftContact()->username : QString();
    const core::ConversationSummary* summary = conversations.conversation(*m_conversationId);
    // A group has no single other person, so it gives no username.
    if (!summary || chat::isGroup(*summary))
        return {};
    const core::ConversationMember* other = otherMember(*summary, signedInUserId());
    return other ? other->username : QString();
}

// Stays 0 until the summary arrives, and for a draft.
int ConversationChat::memberCount() const {
    const core::ConversationSummary* summary =
        m_conversationId ? m_services.conversations.conversation(*m_conversationId) : nullptr;
    return summary ? static_cast<int>(summary->members.size()) : 0;
}

// Null without a conversation or before its summary is listed. The object belongs to the store;
// callers here use it at once and do not keep it.
const core::ConversationSummary* ConversationChat::summary() const {
    return m_conversationId ? m_services.conversations.conversation(*m_conversationId) : nullptr;
}

ConversationViewTexts ConversationChat::viewTexts() const {
    // A conversation whose summary is still missing falls through to Direct, which agrees with the
    // text title() gives it.
    const ConversationKind kind = isGroup()   ? ConversationKind::Group
                                  : isDraft() ? ConversationKind::Draft
                                              : ConversationKind::Direct;
    return conversationViewTexts(kind, title(), otherUsername(), memberCount());
}

QString ConversationChat::translated(const CatalogueText& text) const {
    // An empty key stands for a text this kind of conversation does not have.
    return text.key.isEmpty() ? QString()
                              : m_services.localizer.translate(text.key, text.parameters);
}

// Empty for an unnamed group as well as for a direct conversation, so it does not tell the two
// apart.
QString ConversationChat::groupName() const {
    const core::ConversationSummary* shown = summary();
    return shown && chat::isGroup(*shown) ? shown->name.value_or(QString()).trimmed() : QString();
}

QString ConversationChat::avatarText() const {
    if (isEmpty())
        return {};
    if (isGroup())
        return QStringLiteral("GR");
    const QLocale language(core::localeTag(m_services.localizer.currentLocale()));
    return ui::initialOf(title(), language);
}

QString ConversationChat::avatarUrl() const {
    // The draft comes first, because summary() is null for it and would end in an empty address.
    if (isDraft())
        return m_services.conversations.draftContact()->avatarUrl.value_or(QString());
    const core::ConversationSummary* shown = summary();
    if (!shown || chat::isGroup(*shown))
        return {};
    const core::ConversationMember* other = otherMember(*shown, signedInUserId());
    return other ? other->avatarUrl.value_or(QString()) : QString();
}

// This text and the similar ones below are built anew on each call, so they follow the title, the
// member count and the language; with nothing shown they are empty.
QString ConversationChat::kicker() const {
    return isEmpty() ? QString() : translated(viewTexts().kicker);
}

QString ConversationChat::typeChip() const {
    return isEmpty() ? QString() : translated(viewTexts().typeChip);
}

QString ConversationChat::subtitle() const {
    return isEmpty() ? QString() : translated(viewTexts().subtitle);
}

QString ConversationChat::summaryText() const {
    return isEmpty() ? QString() : translated(viewTexts().summary);
}

QString ConversationChat::leadLabel() const {
    if (isEmpty())
        return {};
    const ConversationViewTexts texts = viewTexts();
    // A handle is shown as it is and takes the place of the translated label.
    return texts.leadHandle.isEmpty() ? translated(texts.leadLabel) : texts.leadHandle;
}

QString ConversationChat::leadText() const {
    return isEmpty() ? QString() : translated(viewTexts().lead);
}

QString ConversationChat::composerPlaceholder() const {
    return isEmpty() ? QString() : translated(viewTexts().composerPlaceholder);
}

QString ConversationChat::lastMessageText() const {
    const core::ConversationSummary* shown = summary();
    // A conversation without messages has no time and so no text.
    if (!shown || !shown->lastMessageAt)
        return {};
    core::Localizer& localizer = m_services.localizer;
    return localizer.translate(
        QStringLiteral("social.friendsCenter.lastMessageAt"),
        {{QStringLiteral("value"), panelMoment(shown->lastMessageAt, localizer)}});
}

// Gives the view one map per member, in the summary's order. The maps are copies, so the view has
// to ask again after summaryChanged.
QVariantList ConversationChat::members() const {
    const core::ConversationSummary* shown = summary();
    if (!shown)
        return {};
    const QString me = signedInUserId();
    const core::Localizer& localizer = m_services.localizer;
    // Joined to the owner's name without a separator, so any space between them has to come from
    // the translation.
    const QString ownerSuffix =
        localizer.translate(QStringLiteral("social.conversationCenter.ownerSuffix"));
    const QLocale language(core::localeTag(localizer.currentLocale()));
    QVariantList members;
    for (const core::ConversationMember& member : shown->members) {
        const QString name = personName(member.displayName, member.username);
        members.append(
            QVariantMap{{QStringLiteral("userId"), member.userId},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("label"), member.isOwner ? name + ownerSuffix : name},
                        {QStringLiteral("username"), member.username},
                        {QStringLiteral("avatarUrl"), member.avatarUrl.value_or(QString())},
                        {QStringLiteral("initial"), ui::initialOf(name, language)},
                        {QStringLiteral("presence"), static_cast<int>(member.status)},
                        {QStringLiteral("presenceColour"), presenceColour(member.status)},
                        {QStringLiteral("isOwner"), member.isOwner},
                        {QStringLiteral("canRemove"), canRemoveMember(*shown, me, member.userId)}});
    }
    return members;
}

// Describes the other person of a direct conversation or the draft contact. The user id is settled
// first, then the person's details are taken from the source that fits.
QVariantMap ConversationChat::contact() const {
    const ConversationStore& conversations = m_services.conversations;
    QString userId;
    if (isDraft()) {
        userId = conversations.draftContact()->userId;
    } else if (const core::ConversationSummary* shown = summary();
               shown && !chat::isGroup(*shown)) {
        const core::ConversationMember* other = otherMember(*shown, signedInUserId());
        userId = other ? other->userId : QString();
    }
    // Covers a group, no conversation at all and a summary in which no other member is found.
    if (userId.isEmpty())
        return {};
    // The draft contact is that person as they were chosen; a conversation's
    // other member is looked up now, with the friends list's presence.
    const DirectContact person =
        isDraft() ? *conversations.draftContact() : conversations.contactFor(userId);
    core::Localizer& localizer = m_services.localizer;
    const QLocale language(core::localeTag(localizer.currentLocale()));
    const QString name = personName(person.displayName, person.username);
    // Stays empty when the date is missing or cannot be parsed; the text below then is empty too,
    // as it is for someone who is not a friend.
    const std::optional<QDateTime> since =
        person.friendsSince ? core::parseDateValue(*person.friendsSince) : std::nullopt;
    return {{QStringLiteral("userId"), userId},
            {QStringLiteral("name"), name},
            {QStringLiteral("username"), person.username},
            {QStringLiteral("avatarUrl"), person.avatarUrl.value_or(QString())},
            {QStringLiteral("initial"), ui::initialOf(name, language)},
            {QStringLiteral("presenceLabel"), localizer.translate(presenceLabelKey(person.status))},
            {QStringLiteral("presenceColour"), presenceColour(person.status)},
            {QStringLiteral("friendSinceText"),
             person.isFriend && since
                 ? localizer.translate(QStringLiteral("social.friendsCenter.friendSince"),
                                       {{QStringLiteral("value"), localizer.formatDate(*since)}})
                 : QString()},
            {QStringLiteral("sharedServerLabel"), person.sharedServerLabel},
            {QStringLiteral("sharedServerCount"), static_cast<int>(person.sharedServers.size())}};
}

// This right and the two below are refused until the summary is known; the rules themselves are in
// the free functions of the same names.
bool ConversationChat::canAddPeople() const {
    const core::ConversationSummary* summary =
        m_conversationId ? m_services.conversations.conversation(*m_conversationId) : nullptr;
    return summary &&
           chat::canAddPeople(*summary, signedInUserId(), m_services.social.overview().friends);
}

bool ConversationChat::canRename() const {
    const core::ConversationSummary* summary =
        m_conversationId ? m_services.conversations.conversation(*m_conversationId) : nullptr;
    return summary && chat::canRename(*summary, signedInUserId());
}

bool ConversationChat::canLeave() const {
    const core::ConversationSummary* summary =
        m_conversationId ? m_services.conversations.conversation(*m_conversationId) : nullptr;
    return summary && chat::canLeave(*summary);
}

QString ConversationChat::typingText() const {
    if (!m_conversationId)
        return {};
    const QString me = signedInUserId();
    QStringList names;
    for (const core::TypingEntry& entry : m_services.realtime.typing(*m_conversationId)) {
        // The user's own entry is left out, so typing on another device does not show up here as
        // someone else's.
        if (entry.userId != me)
            names.append(personName(entry.displayName, entry.username));
    }
    // typingLine() chooses the wording from the names; when it gives no line, the text is empty.
    const std::optional<TypingLine> line = typingLine(names);
    return line ? m_services.localizer.translate(line->key, line->parameters) : QString();
}

} // namespace parlevo::chat
