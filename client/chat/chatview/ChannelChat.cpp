#include "client/chat/chatview/ChannelChat.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/RequestFeedback.h"
#include "client/chat/ServerStore.h"
#include "client/chat/attachments/AttachmentUpload.h"
#include "client/chat/attachments/MessageFiles.h"
#include "client/chat/attachments/StagedFiles.h"
#include "client/chat/composer/ComposerModel.h"
#include "client/chat/composer/SlashCommands.h"
#include "client/chat/linkpreview/LinkPreviewCard.h"
#include "client/chat/linkpreview/LinkPreviewResolver.h"
#include "client/chat/messageactions/PinsPanel.h"
#include "client/chat/messageactions/ReportDialog.h"
#include "client/chat/messageactions/SearchPanel.h"
#include "client/chat/reactions/ReactionController.h"
#include "client/chat/servers/ReadStateStore.h"
#include "client/chat/timeline/ContentMarkup.h"
#include "client/chat/timeline/MessageStore.h"
#include "client/chat/timeline/TimelineModel.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ApiError.h"
#include "client/core/api/MessageApi.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/hub/HubClient.h"
#include "client/core/hub/RealtimeStore.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/i18n/UiLocale.h"
#include "client/core/permissions/PermissionChecks.h"
#include "client/core/session/SessionStore.h"
#include "client/desktop/DesktopBridge.h"
#include "client/desktop/ExternalLinkStore.h"

#include <QPointer>

#include <utility>

namespace parlevo::chat {

namespace {

constexpr qsizetype kReplyExcerptLength = 80;

QCoro::Task<desktop::DesktopBridge::SaveOutcome> noSaving() {
    throw desktop::HostCommandError(desktop::bridge_messages::kOutsideDesktop);
    // Never reached, but it makes this function a coroutine: the exception is kept in the task and
    // comes out at the co_await in MessageFiles::saveFile(), which shows its toast for it.
    co_return {};
}

// Pins reach every client with the hub's event; this one marks its own
// change at once, as for an answer without a body.
QCoro::Task<std::optional<core::Message>> withoutBody(QCoro::Task<> request) {
    co_await std::move(request);
    co_return std::nullopt;
}

// Looks at the first character that is not a space: "  /help" starts a command, "see /help" does
// not, and blank text does not either.
bool startsCommand(const QString& text) {
    for (const QChar c : text) {
        if (!c.isSpace())
            return c == u'/';
    }
    return false;
}

} // namespace

// Takes the first that applies: the deleted text, the message's words, the name of a single file,
// or the text for several files. A message with none of these gives an empty excerpt.
QString replyBarExcerpt(const core::Message& message, const MentionLabels& labels,
                        const QString& deletedText,
                        const std::function<QString(int)>& attachmentsText) {
    QString text;
    if (message.isDeleted)
        text = deletedText;
    else if (const QString content = plainContent(message.content, labels).trimmed();
             !content.isEmpty())
        text = content;
    else if (message.attachments.size() == 1)
        text = message.attachments.first().fileName;
    else if (!message.attachments.isEmpty())
        text = attachmentsText(static_cast<int>(message.attachments.size()));
    // Line breaks and runs of spaces become single spaces before the cut, so they do not use up
    // the 80 characters.
    return text.simplified().left(kReplyExcerptLength);
}

// Up to two people are named; from three on only their number is given, so three names give
// typing.many with a count of 3. No names means no line at all.
std::optional<TypingLine> typingLine(const QStringList& names) {
    switch (names.size()) {
    case 0:
        return std::nullopt;
    case 1:
        return TypingLine{QStringLiteral("typing.one"), {{QStringLiteral("name"), names[0]}}};
    case 2:
        return TypingLine{
            QStringLiteral("typing.two"),
            {{QStringLiteral("first"), names[0]}, {QStringLiteral("second"), names[1]}}};
    default:
        return TypingLine{QStringLiteral("typing.many"),
                          {{QStringLiteral("count"), static_cast<int>(names.size())}}};
    }
}

ChannelChat::ChannelChat(Services services, QObject* parent)
    : ChannelChat(services, Options{}, parent) {}

// Builds the parts and connects the shared stores to them. The callbacks given to the parts hold
// the API by reference and the desktop host by pointer, so both must outlive this object.
ChannelChat::ChannelChat(Services services, Options options, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_options(options)
    , m_timeline(std::make_unique<TimelineModel>())
    , m_composer(std::make_unique<ComposerModel>(
          ComposerModel::services(services.servers, services.session, services.localizer)))
    , m_editor(std::make_unique<ComposerModel>(
          ComposerModel::services(services.servers, services.session, services.localizer),
          ComposerModel::Purpose::Editor))
    , m_staged(std::make_unique<StagedFiles>(
          StagedFiles::Services{services.toasts, services.localizer}, options.pasteFolder))
    , m_linkPreview(std::make_unique<LinkPreviewResolver>(
          LinkPreviewResolver::through(services.linkPreviews), options.linkPreviewDelayMs))
    , m_files(std::make_unique<MessageFiles>(MessageFiles::Services{
          [&api = services.api](QString channelId, QString messageId, QString attachmentId) {
              return api.getAttachmentAccessUrl(std::move(channelId), std::move(messageId),
                                                std::move(attachmentId));
          },
          [desktop = services.desktop](QString url, QString name) {
              // Without a desktop host the save fails with the same exception type as a failed
              // host command, so MessageFiles needs no case of its own for it.
              return desktop ? desktop->saveAttachment(std::move(url), std::move(name))
                             : noSaving();
          },
          services.desktop && services.desktop->isDesktopRuntime(), services.toasts,
          services.localizer}))
    , m_reactions(std::make_unique<ReactionController>(
          ReactionEndpoints::channels(services.api, services.serverApi),
          ReactionController::Services{services.messages, services.toasts, services.localizer}))
    , m_pins(std::make_unique<PinsPanel>(
          PinsPanel::Endpoints{
              [&api = services.api](QString channelId) {
                  return api.getPins(std::move(channelId));
              },
              [&api = services.api](QString channelId, QString messageId) {
                  return withoutBody(api.pin(std::move(channelId), std::move(messageId)));
              },
              [&api = services.api](QString channelId, QString messageId) {
                  return withoutBody(api.unpin(std::move(channelId), std::move(messageId)));
              }},
          PinsPanel::Services{services.messages, services.toasts, services.localizer}))
    , m_report(std::make_unique<ReportDialog>(ReportDialog::Services{
          [&api = services.api](QString channelId, QString messageId,
                                std::optional<QString> reason) {
              return api.report(std::move(channelId), std::move(messageId),
                                reason.value_or(QString()));
          },
          [this](const QString& channelId, const QString& messageId) {
              // Only a loaded message that is not deleted and was written by someone else can be
              // reported. It is looked up on each call, so a deletion in the meantime counts.
              const Message* message = m_services.messages.message(channelId, messageId);
              return message && !message->isDeleted && message->authorId != signedInUserId();
          },
          services.toasts, services.localizer}))
    , m_search(std::make_unique<SearchPanel>(SearchPanel::Services{
          [&api = services.api](QString channelId, QString query, std::optional<QString> authorId,
                                std::optional<QString> before) {
              return api.search(std::move(channelId), std::move(query), std::move(authorId),
                                std::move(before));
          },
          services.messages, services.servers, services.toasts, services.localizer}))
    , m_typing(
          [this] {
              // The channel is read when the notice is sent, not when this callback is made, so a
              // notice goes to the channel shown at that time.
              if (m_channelId)
                  core::fireAndForget(m_services.hub.sendTyping(*m_channelId), lcChat,
                                      "[app] announcing typing");
          },
          [this] { return m_services.hub.isConnected(); }) {
    m_highlightTimer.setSingleShot(true);
    connect(&m_highlightTimer, &QTimer::timeout, this,
            [this] { m_services.messages.setHighlightedMessageId(std::nullopt); });

    MessageStore& messages = m_services.messages;
    // The timer is stopped first because followHighlight() does nothing while it runs; a second
    // jump shortly after the first would otherwise lose its highlight when the first one's time is
    // up.
    connect(&messages, &MessageStore::highlightedMessageIdChanged, this, [this] {
        m_highlightTimer.stop();
        m_timeline->setHighlightedMessageId(highlightedMessageId());
        followHighlight();
        emit highlightChanged();
    });
    connect(&messages, &MessageStore::jumpLoadingChanged, this, &ChannelChat::highlightChanged);
    // Serves a jump inside the channel already shown, where setChannel() would return early. A
    // target in another channel is left pending until that channel is set and open() finds it.
    connect(&messages, &MessageStore::pendingJumpTargetChanged, this, [this] {
        const std::optional<JumpTarget>& target = m_services.messages.pendingJumpTarget();
        if (target && m_channelId && target->channelId == *m_channelId)
            core::fireAndForget(open(), lcChat, "[app] opening a jump target");
    });
    connect(&messages, &MessageStore::replyTargetChanged, this, [this](const QString& channelId) {
        if (channelId == channelIdText())
            emit replyTargetChanged();
    });
    connect(&messages, &TimelineStore::loadingChanged, this, [this](const QString& channelId) {
        if (channelId == channelIdText())
            emit pagingChanged();
    });
    connect(&messages, &TimelineStore::pagingChanged, this, [this](const QString& channelId) {
        if (channelId == channelIdText())
            emit pagingChanged();
    });
    // Each of these list changes can bring the highlighted message in or change which message is
    // the newest, so all of them lead to listChanged(); the two with a count drop it.
    for (auto change : {&TimelineStore::replaced, &TimelineStore::appended})
        connect(&messages, change, this, &ChannelChat::listChanged);
    connect(&messages, &TimelineStore::prepended, this,
            [this](const QString& channelId, int) { listChanged(channelId); });
    connect(&messages, &TimelineStore::removed, this,
            [this](const QString& channelId, int) { listChanged(channelId); });

    connect(&m_services.readStates, &ReadStateStore::markersChanged, this,
            [this](const QString& channelId) {
                if (channelId != channelIdText())
                    return;
                // Takes over what the read state store knows, so that acknowledgeIfDue() does not
                // send a message that is already marked as read.
                m_acknowledged = m_services.readStates.lastReadMessageId(channelId);
                refreshMarkers();
            });
    connect(&m_services.servers, &ServerStore::membersChanged, this, [this](const QString& id) {
        if (id != serverId())
            return;
        // The member list supplies the user's own joining time for the markers as well as the
        // names for mentions, so both are worked out again.
        refreshMarkers();
        refreshContentLook();
    });
    connect(&m_services.servers, &ServerStore::rolesChanged, this, [this](const QString& id) {
        if (id == serverId())
            refreshContentLook();
    });
    connect(&m_services.localizer, &core::Localizer::localeChanged, this,
            &ChannelChat::refreshContentLook);
    for (auto change : {&ServerStore::serversChanged, &ServerStore::activeServerChanged})
        connect(&m_services.servers, change, this, &ChannelChat::rightsChanged);
    connect(&m_services.servers, &ServerStore::channelsChanged, this, &ChannelChat::rightsChanged);
    connect(&m_services.realtime, &core::RealtimeStore::typingChanged, this,
            [this](const QString& key) {
                if (key == channelIdText())
                    emit typingTextChanged();
            });
    // The user's id decides which messages are their own, which rights they have and whose typing
    // is left out, so all three are renewed.
    connect(&m_services.session, &core::SessionStore::userChanged, this, [this] {
        m_timeline->setSignedInUserId(signedInUserId());
        emit rightsChanged();
        emit typingTextChanged();
    });
    m_timeline->setSignedInUserId(signedInUserId());
    refreshContentLook();
    // Reactions and pins do not work out rights themselves; each rightsChanged(), including the
    // one from setChannel(), passes them the current ones.
    connect(this, &ChannelChat::rightsChanged, this, &ChannelChat::refreshExtrasRights);
}

// Goes through setChannel() while the members are still alive, so that the hub group is left and
// the reply target and viewport state are cleared in stores that other code shares.
ChannelChat::~ChannelChat() {
    setChannel(std::nullopt);
}

QString ChannelChat::signedInUserId() const {
    const std::optional<core::SessionUser>& user = m_services.session.user();
    return user ? user->id : QString();
}

QString ChannelChat::serverId() const {
    return m_services.servers.activeServerIdText();
}

// Everything kept for one channel is reset here, so a new member of that kind needs its reset here
// too. Setting the same channel again does nothing and does not reload it.
void ChannelChat::setChannel(const std::optional<QString>& channelId) {
    if (m_channelId == channelId)
        return;
    // The new id is in place before the old channel is cleaned up, so signals sent for the old
    // channel no longer match and are filtered out.
    if (const std::optional<QString> old = std::exchange(m_channelId, channelId)) {
        core::fireAndForget(m_services.hub.leaveChannel(*old), lcChat,
                            "[app] leaving a channel's hub group");
        m_services.messages.clearReplyTarget(*old);
    }
    m_typing.reset();
    m_highlightTimer.stop();
    m_loadingOlder = false;
    m_showsContext = false;
    m_atBottom = false;
    // A request for the old channel may still be out. Forgetting it here lets the new channel
    // acknowledge at once, and acknowledge() drops the late end because the channel differs.
    m_acknowledging.reset();
    m_acknowledged.reset();
    m_acknowledgeFailed.reset();
    // Makes every open() still waiting outdated. The channel id alone would not do: after going
    // from A to B and back to A, the first answer for A would match again.
    ++m_openGeneration;
    if (m_channelId) {
        m_timeline->setTimeline(&m_services.messages, *m_channelId);
        // Set before any message arrives, so that a newest message that was already read does not
        // cause a request.
        m_acknowledged = m_services.readStates.lastReadMessageId(*m_channelId);
        refreshMarkers();
        refreshContentLook();
        core::fireAndForget(m_services.hub.joinChannel(*m_channelId), lcChat,
                            "[app] joining a channel's hub group");
        m_services.readStates.clearCount(*m_channelId);
    } else {
        m_timeline->setTimeline(nullptr, QString());
        m_services.readStates.setViewportState(std::nullopt, false);
    }
    m_composer->setChannel(channelIdText());
    // The composer's files and preview, and both panels, belong to the
    // channel left behind.
    m_staged->clear();
    // The drag depth is counted apart from the files, so clearing the list does not take the
    // overlay away.
    m_staged->resetDrag();
    m_linkPreview->clear();
    m_files->setChannel(m_channelId);
    m_reactions->setTimeline(m_channelId, m_channelId ? std::optional(serverId()) : std::nullopt);
    m_pins->setChannel(m_channelId);
    m_report->setTimeline(m_channelId);
    m_search->setChannel(m_channelId, m_channelId ? serverId() : QString());
    // The signals wait until every part has the new channel, so whoever reacts to them does not
    // see a mix of two channels. Loading starts last.
    emit channelChanged();
    emit pagingChanged();
    emit replyTargetChanged();
    emit typingTextChanged();
    emit rightsChanged();
    emit unreadChanged();
    if (m_channelId)
        core::fireAndForget(open(), lcChat, "[app] opening a channel");
}

// Loads the messages around a pending jump target if there is one for this channel, otherwise the
// latest page. If the jump's request fails, the latest page is loaded instead, so the channel does
// not stay empty.
QCoro::Task<> ChannelChat::open() {
    if (!m_channelId)
        co_return;
    const QPointer<ChannelChat> self(this);
    const QString channelId = *m_channelId;
    // The newest call wins: a jump queued while the channel is loading starts a second open(), and
    // the first one then drops its answer.
    const quint64 generation = ++m_openGeneration;
    const auto current = [&] {
        // self is tested first, since the members can be read only while the object exists. After
        // each wait this must hold before anything is written.
        return self && m_openGeneration == generation && m_channelId == channelId;
    };
    MessageStore& store = m_services.messages;
    core::MessageApi& api = m_services.api;
    // Asked again at each use, because the target in the shared store can change or be cleared
    // during a wait.
    const auto pendingHere = [&] {
        const std::optional<JumpTarget>& target = store.pendingJumpTarget();
        return target && target->channelId == channelId;
    };

    store.setLoading(channelId, true);
    store.setJumpLoading(pendingHere());
    if (pendingHere()) {
        const QString messageId = store.pendingJumpTarget()->messageId;
        try {
            QCoro::Task<core::MessageContext> request = api.getMessageContext(channelId, messageId);
            core::MessageContext context = co_await std::move(request);
            if (!current())
                co_return;
            // The context names no oldest id, so the first message's is used as the place from
            // which older pages continue. It must be read before the list is moved into the store
            // below.
            const std::optional<QString> oldest = context.messages.isEmpty()
                                                      ? std::nullopt
                                                      : std::optional(context.messages.first().id);
            // The list now shows a stretch around the target, so jumpToPresent() has to load the
            // latest page again and cannot just scroll.
            m_showsContext = true;
            store.setMessages(channelId, std::move(context.messages), context.hasOlder, oldest);
            store.clearPendingJumpTarget();
            // Comes after setMessages(), because followHighlight() needs the row to be in the
            // list; it then ends the jump's loading state and starts the highlight's timer.
            store.setHighlightedMessageId(context.messageId);
            store.setLoading(channelId, false);
            co_return;
        } catch (const core::ApiError& error) {
            qCWarning(lcChat) << "[app] loading a jump's context failed:" << error.code;
        } catch (const core::SessionEnded&) {
            co_return;
        }
        if (!current())
            co_return;
        // The target is dropped after a failure, so that it is not tried again each time the
        // channel opens.
        store.clearPendingJumpTarget();
        store.setHighlightedMessageId(std::nullopt);
    }
    try {
        QCoro::Task<core::MessagePage> request = api.getMessages(channelId);
        core::MessagePage page = co_await std::move(request);
        if (!current())
            co_return;
        m_showsContext = false;
        store.setMessages(channelId, std::move(page.messages), page.hasMore, page.oldestId);
        emit latestShown();
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] loading a channel's messages failed:" << error.code;
    } catch (const core::SessionEnded&) {
        co_return;
    }
    if (!current())
        co_return;
    // Also reached when the latest page could not be loaded; the list then keeps what it had and
    // only the loading state ends.
    store.setLoading(channelId, false);
    if (!pendingHere())
        store.setJumpLoading(false);
}

bool ChannelChat::isLoading() const {
    return m_channelId && m_services.messages.isLoading(*m_channelId);
}

bool ChannelChat::hasMore() const {
    return m_channelId && m_services.messages.hasMore(*m_channelId);
}

bool ChannelChat::jumpLoading() const {
    return m_services.messages.jumpLoading();
}

QString ChannelChat::highlightedMessageId() const {
    return m_services.messages.highlightedMessageIdText();
}

void ChannelChat::loadOlder() {
    core::fireAndForget(loadOlderPage(), lcChat, "[app] loading older messages");
}

// Fetches the page before the oldest loaded message and puts it in front of the list. It does
// nothing while open() or another page is loading, at the start of the history, or when no oldest
// id is known.
QCoro::Task<> ChannelChat::loadOlderPage() {
    if (!m_channelId || m_loadingOlder)
        co_return;
    const QString channelId = *m_channelId;
    MessageStore& store = m_services.messages;
    const std::optional<QString> oldestId = store.oldestId(channelId);
    if (store.isLoading(channelId) || !store.hasMore(channelId) || !oldestId)
        co_return;
    const QPointer<ChannelChat> self(this);
    // Tells this kind of loading from a channel's first load, as both set the same flag in the
    // store.
    m_loadingOlder = true;
    store.setLoading(channelId, true);
    emit pagingChanged();
    try {
        QCoro::Task<core::MessagePage> request = m_services.api.getMessages(channelId, oldestId);
        core::MessagePage page = co_await std::move(request);
        // Stored even if another channel is shown by now, since the page goes into the list of the
        // channel it was asked for.
        if (self)
            store.prependMessages(channelId, std::move(page.messages), page.hasMore, page.oldestId);
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] loading older messages failed:" << error.code;
    } catch (const core::SessionEnded&) {
    }
    if (!self)
        co_return;
    store.setLoading(channelId, false);
    // After a channel change setChannel() has already reset the flag, and it may be set again for
    // a request of the new channel, which must not be disturbed.
    if (m_channelId == channelId) {
        m_loadingOlder = false;
        emit pagingChanged();
    }
}

// When the list already ends with the latest messages no request is needed, and the view only has
// to be told to show them.
void ChannelChat::jumpToPresent() {
    if (m_showsContext)
        core::fireAndForget(open(), lcChat, "[app] returning to the latest messages");
    else
        emit latestShown();
}

// The read state may know the first unread message by id or only by time; either is enough.
bool ChannelChat::hasUnread() const {
    if (!m_channelId)
        return false;
    return m_services.readStates.firstUnreadMessageId(*m_channelId) ||
           m_services.readStates.firstUnreadAt(*m_channelId);
}

// Gives the id only if the message can still be in an older page. With the whole history loaded,
// an id that is not in the list cannot be fetched, and the timeline's own unread row is used.
std::optional<QString> ChannelChat::unloadedFirstUnread() const {
    const std::optional<QString> marked =
        m_channelId ? m_services.readStates.firstUnreadMessageId(*m_channelId) : std::nullopt;
    if (marked && hasMore() && m_timeline->rowOf(*marked) < 0)
        return marked;
    return std::nullopt;
}

// Returns the row to scroll to, or -1. Besides "nothing unread", -1 also means that a jump was
// started: the queued target makes open() load the messages around it, and the highlight then
// leads there.
int ChannelChat::revealFirstUnread() {
    if (!hasUnread())
        return -1;
    if (const std::optional<QString> marked = unloadedFirstUnread()) {
        m_services.messages.queueJumpTarget(
            {std::nullopt, *m_channelId, *marked, JumpTarget::Source::Reply});
        return -1;
    }
    return m_timeline->firstUnreadRow();
}

// A first unread message that is not loaded lies in an older page, so it counts as above.
// Otherwise its row decides: with row 4 and first visible row 10 this is true, with row 12 it is
// not.
bool ChannelChat::unreadAbove(int firstVisibleRow) const {
    if (!hasUnread())
        return false;
    if (unloadedFirstUnread())
        return true;
    const int row = m_timeline->firstUnreadRow();
    return row >= 0 && row < firstVisibleRow;
}

void ChannelChat::activateLink(const QString& href) {
    const LinkTarget target = linkTarget(href);
    switch (target.kind) {
    case LinkTarget::Kind::Web:
        // Web links are not opened here; they are handed to the external link store as a request,
        // with the address serving as its title too.
        m_services.externalLinks.requestExternalLink(target.value, target.value);
        break;
    case LinkTarget::Kind::Member:
        emit memberCardRequested(target.value);
        break;
    case LinkTarget::Kind::None:
        qCWarning(lcChat) << "[app] a message link of no known kind was ignored";
        break;
    }
}

void ChannelChat::refreshMarkers() {
    if (!m_channelId)
        return;
    const ReadStateStore& reads = m_services.readStates;
    TimelineModel::UnreadMarkers markers;
    markers.firstUnreadMessageId = reads.firstUnreadMessageId(*m_channelId);
    markers.firstUnreadAt = reads.firstUnreadAt(*m_channelId);
    const core::ServerMember* me = m_services.servers.member(serverId(), signedInUserId());
    // The joining time is passed only when the user's own member entry is loaded and the time is
    // valid. It may come later, and membersChanged then runs this again.
    if (me && me->joinedAt.isValid())
        markers.joinedAt = me->joinedAt.toString(Qt::ISODateWithMs);
    m_timeline->setUnreadMarkers(markers);
    emit unreadChanged();
}

// The highlight's time starts only once its message is in the list, so this runs on highlight
// changes and on list changes alike. The check for a running timer keeps new messages from
// prolonging it.
void ChannelChat::followHighlight() {
    const std::optional<QString>& id = m_services.messages.highlightedMessageId();
    if (!id || !m_channelId || m_highlightTimer.isActive() ||
        m_services.messages.rowOf(*m_channelId, *id) < 0)
        return;
    m_services.messages.setJumpLoading(false);
    m_highlightTimer.start(m_options.highlightMs);
}

void ChannelChat::listChanged(const QString& timelineId) {
    if (timelineId != channelIdText())
        return;
    followHighlight();
    acknowledgeIfDue();
}

void ChannelChat::reportViewport(bool atBottom) {
    if (!m_channelId)
        return;
    // An empty list has nothing below it to read.
    if (m_services.messages.count(*m_channelId) == 0 && !isLoading())
        atBottom = true;
    // Remembered for messages that arrive later: listChanged() then acknowledges them without a
    // new report from the view.
    m_atBottom = atBottom;
    m_services.readStates.setViewportState(m_channelId, atBottom);
    acknowledgeIfDue();
}

// Can be called at any time; it sends a request only if the view is at the bottom and the newest
// message is neither acknowledged, under way nor just failed.
void ChannelChat::acknowledgeIfDue() {
    if (!m_channelId || !m_atBottom)
        return;
    const int count = m_services.messages.count(*m_channelId);
    if (count == 0)
        return;
    // One acknowledgement at a time: its end looks again, so a burst of
    // messages costs one request each way rather than one per message. A
    // message whose acknowledgement failed waits for the next one.
    const QString newest = m_services.messages.at(*m_channelId, count - 1).id;
    // If messages 42 and 43 arrive while 41 is under way, both stop here; when 41 is done,
    // acknowledge() calls again and only 43 is sent.
    if (m_acknowledging || newest == m_acknowledged || newest == m_acknowledgeFailed)
        return;
    // Set before the request starts, so that signals sent in the meantime cannot start a second
    // one.
    m_acknowledging = newest;
    core::fireAndForget(acknowledge(*m_channelId, newest), lcChat, "[app] acknowledging reading");
}

QCoro::Task<> ChannelChat::acknowledge(QString channelId, QString messageId) {
    const QPointer<ChannelChat> self(this);
    try {
        QCoro::Task<core::ReadStateSnapshot> request =
            m_services.api.updateReadState(channelId, messageId);
        const core::ReadStateSnapshot snapshot = co_await std::move(request);
        if (!self)
            co_return;
        m_services.readStates.applySnapshot(snapshot);
        // Takes the id from the answer and not the one sent, as the service's state is what
        // counts. The snapshot itself is stored even after a channel change.
        if (m_channelId == channelId)
            m_acknowledged = snapshot.lastReadMessageId;
    } catch (const core::ApiError& error) {
        qCInfo(lcChat) << "[app] acknowledging reading failed:" << error.code;
        // Without this, the call at the end of this function would send the same message again at
        // once, and keep doing so while the service fails.
        if (self && m_channelId == channelId)
            m_acknowledgeFailed = messageId;
    } catch (const core::SessionEnded&) {
        co_return;
    }
    // After a channel change m_acknowledging belongs to the new channel and must not be cleared
    // from here.
    if (!self || m_channelId != channelId)
        co_return;
    m_acknowledging.reset();
    acknowledgeIfDue();
}

// Signals only when isSending() flips, so the balanced +1 and -1 of one send give one signal each.
void ChannelChat::setInFlight(int delta) {
    const bool before = isSending();
    m_inFlight += delta;
    if (before != isSending())
        emit sendingChanged();
}

void ChannelChat::send(const QString& displayText, const QString& tokenText,
                       const QString& pickedCommandId) {
    core::fireAndForget(sendMessage(displayText, tokenText, pickedCommandId), lcChat,
                        "[app] sending a message");
}

// Sends the composer's own draft with its staged files and link preview.
QCoro::Task<bool> ChannelChat::sendMessage(QString displayText, QString tokenText,
                                           QString pickedCommandId) {
    return deliver(std::move(displayText), std::move(tokenText), std::move(pickedCommandId),
                   Extras{}, true);
}

// Sends with attachments and a preview brought by the caller; the composer's staged files are
// neither sent nor cleared.
QCoro::Task<bool> ChannelChat::sendMessage(QString displayText, QString tokenText,
                                           QString pickedCommandId, Extras extras) {
    return deliver(std::move(displayText), std::move(tokenText), std::move(pickedCommandId),
                   std::move(extras), false);
}

// Decides whether the text is a command or a message, uploads staged files first if there are any,
// then sends. One send runs at a time. The displayed text decides about commands and emptiness,
// while the token text is what is sent and what restoreText() gives back after a failure.
QCoro::Task<bool> ChannelChat::deliver(QString displayText, QString tokenText,
                                       QString pickedCommandId, Extras extras, bool staged) {
    const QString shown = displayText.trimmed();
    const QString content = tokenText.trimmed();
    // Files alone make a message, so the text may be empty when there are any.
    const bool hasFiles = !extras.attachments.isEmpty() || (staged && m_staged->count() > 0);
    if (!m_channelId || (shown.isEmpty() && !hasFiles) || isSending())
        co_return false;
    const QString channelId = *m_channelId;
    // The id is copied right below because the pointer leads into the store and may not be valid
    // after a wait. The reply thus stays the one chosen when the user sent.
    const Message* target = m_services.messages.replyTarget(channelId);
    const std::optional<QString> replyToId =
        target ? std::optional(target->id) : std::optional<QString>();
    const CommandResolution resolution =
        resolveCommand(shown, m_services.servers.commands(serverId()), pickedCommandId, hasFiles,
                       replyToId.has_value());
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    // Refusals return before the send counts as running, so they cause neither sendingChanged()
    // nor restoreText().
    switch (resolution.kind) {
    case CommandResolution::Kind::Nothing:
        co_return false;
    case CommandResolution::Kind::Ambiguous:
        toasts.error(localizer.translate(QStringLiteral("chat.command.ambiguous")));
        co_return false;
    case CommandResolution::Kind::Unsupported:
        toasts.error(localizer.translate(QStringLiteral("chat.command.attachmentsUnsupported")));
        co_return false;
    case CommandResolution::Kind::Run:
    case CommandResolution::Kind::PlainMessage:
        break;
    }

    const QPointer<ChannelChat> self(this);
    // Must be matched by the setInFlight(-1) at the end, or isSending() would block later sends.
    // The returns in between are taken only when this object is gone.
    setInFlight(1);
    const RequestFeedback feedback{toasts, localizer, "sending a message",
                                   QStringLiteral("chat.sendFailed")};
    bool sentOk = false;
    // Empty when the files were left behind with their channel.
    std::optional<QString> uploadFailure;
    if (resolution.kind == CommandResolution::Kind::Run) {
        QCoro::Task<> request = m_services.api.executeCommand(
            channelId, core::CommandInvocation{resolution.command->id, resolution.rawInput});
        QCoro::Task<bool> writing = awaitWrite(std::move(request), feedback);
        sentOk = co_await std::move(writing);
    } else {
        if (staged) {
            // The preview as the draft had it when the user sent it.
            extras.linkPreview =
                m_linkPreview->isSuppressed() ? std::nullopt : m_linkPreview->preview();
            extras.suppressLinkPreview = m_linkPreview->isSuppressed();
            // Keeps files from being added or removed while upload() walks through the list; a
            // channel change can still clear it.
            m_staged->setLocked(true);
            core::MessageApi& api = m_services.api;
            QCoro::Task<StagedFiles::UploadOutcome> uploading = m_staged->upload(
                [&api, channelId](core::UploadSessionRequest file) {
                    return api.createAttachmentUploadSession(channelId, std::move(file));
                },
                storageFormPost(m_services.desktop));
            StagedFiles::UploadOutcome uploaded = co_await std::move(uploading);
            // The staged files are owned by this object, so they must not be touched if it went
            // during the upload.
            if (!self)
                co_return false;
            m_staged->setLocked(false);
            uploadFailure = uploaded.failure;
            extras.attachments.append(std::move(uploaded.attachments));
        }
        // One missing file stops the whole message. An empty failure text means the upload was
        // abandoned, for example by a channel change, and then no toast is shown.
        if (!uploadFailure) {
            core::MessageDraft draft;
            draft.content = content;
            draft.replyToMessageId = replyToId;
            draft.attachments = std::move(extras.attachments);
            draft.linkPreview = std::move(extras.linkPreview);
            draft.suppressLinkPreview = extras.suppressLinkPreview;
            // The message comes back through the hub like everyone else's.
            QCoro::Task<std::optional<core::Message>> request =
                awaitAnswer(m_services.api.send(channelId, std::move(draft)), feedback);
            sentOk = (co_await std::move(request)).has_value();
        } else if (!uploadFailure->isEmpty()) {
            toasts.error(*uploadFailure);
        }
    }
    if (!self)
        co_return sentOk;
    if (sentOk) {
        m_services.messages.clearReplyTarget(channelId);
        // If the user has moved to another channel, the staged files and the preview are that
        // channel's draft and must stay.
        if (staged && m_channelId == channelId) {
            m_staged->clear();
            m_linkPreview->clear();
        }
        // Three ends: sent, failed with the text given back, or abandoned during the upload, where
        // nothing is given back because the draft's channel is no longer shown or the session has
        // ended.
        emit sent();
    } else if (!uploadFailure || !uploadFailure->isEmpty()) {
        emit restoreText(content);
    }
    setInFlight(-1);
    co_return sentOk;
}

void ChannelChat::reply(const QString& messageId) {
    if (!m_channelId)
        return;
    // A message that is not loaded cannot be replied to, and the present target then stays.
    if (const Message* message = m_services.messages.message(*m_channelId, messageId))
        m_services.messages.setReplyTarget(*m_channelId, *message);
}

void ChannelChat::clearReply() {
    if (m_channelId)
        m_services.messages.clearReplyTarget(*m_channelId);
}

bool ChannelChat::hasReplyTarget() const {
    return m_channelId && m_services.messages.replyTarget(*m_channelId);
}

QString ChannelChat::replyTargetId() const {
    const Message* target = m_channelId ? m_services.messages.replyTarget(*m_channelId) : nullptr;
    return target ? target->id : QString();
}

QString ChannelChat::replyAuthorName() const {
    const Message* target = m_channelId ? m_services.messages.replyTarget(*m_channelId) : nullptr;
    if (!target)
        return {};
    return target->authorDisplayName.isEmpty() ? target->authorUsername : target->authorDisplayName;
}

// Built from the current members and roles on each call and not kept, so whoever stores the result
// must renew it when those change, as refreshContentLook() does.
MentionLabels ChannelChat::mentionLabels() const {
    const QString id = serverId();
    core::Localizer& localizer = m_services.localizer;
    return MentionLabels::withColours(
        m_services.servers.members(id), m_services.servers.roles(id),
        [&localizer](const QString& a, const QString& b) { return localizer.compareText(a, b); },
        localizer.translate(QStringLiteral("mentions.labelFallback")),
        localizer.translate(QStringLiteral("mentions.roleFallback")));
}

void ChannelChat::refreshContentLook() {
    m_timeline->setEditedMark(m_services.localizer.translate(QStringLiteral("chat.edited")));
    m_timeline->setLanguage(QLocale(core::localeTag(m_services.localizer.currentLocale())));
    m_timeline->setMentionLabels(m_channelId ? std::optional(mentionLabels()) : std::nullopt);
    // The panels' excerpts read mentions the same way.
    const MentionLabels labels = m_channelId ? mentionLabels() : MentionLabels();
    m_pins->setMentionLabels(labels);
    m_search->setMentionLabels(labels);
    // The reply bar shows the same labels.
    emit replyTargetChanged();
}

QString ChannelChat::replyExcerpt() const {
    const Message* target = m_channelId ? m_services.messages.replyTarget(*m_channelId) : nullptr;
    if (!target)
        return {};
    const core::Localizer& localizer = m_services.localizer;
    return replyBarExcerpt(*target, mentionLabels(),
                           localizer.translate(QStringLiteral("chat.deletedMessage")),
                           [&localizer](int count) {
                               return localizer.translate(QStringLiteral("chat.replyAttachments"),
                                                          {{QStringLiteral("count"), count}});
                           });
}

// Null without a channel, for a message that is not loaded and for one by someone else, so edit()
// and remove() need only this check. The pointer leads into the store and must not be used after a
// wait.
const core::Message* ChannelChat::ownMessage(const QString& messageId) const {
    if (!m_channelId)
        return nullptr;
    const Message* message = m_services.messages.message(*m_channelId, messageId);
    return message && message->authorId == signedInUserId() ? message : nullptr;
}

void ChannelChat::saveEdit(const QString& messageId, const QString& tokenText) {
    // Has no captures: the coroutine outlives this lambda, and its parameters are kept in its own
    // frame. The editor stays open if the edit did not succeed.
    const auto closeWhenDone = [](QPointer<ChannelChat> self, QString id,
                                  QCoro::Task<bool> request) -> QCoro::Task<> {
        const bool closes = co_await std::move(request);
        if (self && closes)
            emit self->editClosed(id);
    };
    core::fireAndForget(closeWhenDone(this, messageId, edit(messageId, tokenText)), lcChat,
                        "[app] editing a message");
}

QCoro::Task<bool> ChannelChat::edit(QString messageId, QString tokenText) {
    const Message* message = ownMessage(messageId);
    if (!message)
        co_return false;
    const QString content = tokenText.trimmed();
    // Unchanged text counts as done without a request, so the editor closes; only a message that
    // is not the user's own, or a failed request, gives false.
    if (content == message->content)
        co_return true;
    const QString channelId = *m_channelId;
    const QPointer<ChannelChat> self(this);
    const RequestFeedback feedback{m_services.toasts, m_services.localizer, "editing a message",
                                   QStringLiteral("chat.editFailed"), false};
    QCoro::Task<std::optional<core::Message>> request =
        awaitAnswer(m_services.api.edit(channelId, messageId, content), feedback);
    std::optional<core::Message> updated = co_await std::move(request);
    if (!self || !updated)
        co_return false;
    // The answer goes into the store at once, so the change shows without waiting for the hub.
    m_services.messages.updateMessage(std::move(*updated));
    co_return true;
}

void ChannelChat::deleteMessage(const QString& messageId) {
    core::fireAndForget(remove(messageId), lcChat, "[app] deleting a message");
}

// The message leaves the store only after the service has deleted it. A failure is logged and
// gives false, without a toast.
QCoro::Task<bool> ChannelChat::remove(QString messageId) {
    if (!ownMessage(messageId))
        co_return false;
    const QString channelId = *m_channelId;
    const QPointer<ChannelChat> self(this);
    try {
        QCoro::Task<> request = m_services.api.deleteMessage(channelId, messageId);
        co_await std::move(request);
    } catch (const core::ApiError& error) {
        // The message simply stays.
        qCInfo(lcChat) << "[app] deleting a message failed:" << error.code;
        co_return false;
    } catch (const core::SessionEnded&) {
        co_return false;
    }
    // The result is true even if this object is gone, because the service has already deleted the
    // message. The copied channel id keeps this right after a channel change.
    if (self)
        m_services.messages.deleteMessage(channelId, messageId);
    co_return true;
}

void ChannelChat::textEdited(const QString& text) {
    if (!m_channelId)
        return;
    // Sees command texts too; only the link preview below treats them differently.
    m_typing.textChanged(text);
    // Commands carry no previews.
    m_linkPreview->setDraft(text, !startsCommand(text));
}

void ChannelChat::openLinkPreview(const QString& url, const QString& title) {
    m_services.externalLinks.requestExternalLink(url, title);
}

QVariantMap ChannelChat::linkPreviewCard(const QVariantMap& preview) const {
    return messagePreviewCard(preview);
}

// Without a channel all three rights are false, so reactions and pins are closed to changes then.
void ChannelChat::refreshExtrasRights() {
    m_reactions->setRights(canReact(), canManageReactions());
    m_pins->setCanPin(canManageMessages());
}

QString ChannelChat::typingText() const {
    if (!m_channelId)
        return {};
    const QString me = signedInUserId();
    QStringList names;
    for (const core::TypingEntry& entry : m_services.realtime.typing(*m_channelId)) {
        // The user's own entry is left out before counting: with the user and two others typing,
        // the line is typing.two. A missing display name is replaced by the username.
        if (entry.userId != me)
            names.append(entry.displayName.isEmpty() ? entry.username : entry.displayName);
    }
    const std::optional<TypingLine> line = typingLine(names);
    return line ? m_services.localizer.translate(line->key, line->parameters) : QString();
}

// Also decides whether the user may pin, through refreshExtrasRights().
bool ChannelChat::canManageMessages() const {
    if (!m_channelId)
        return false;
    const QString id = serverId();
    return core::canManageMessages(m_services.servers.server(id),
                                   m_services.servers.channel(id, *m_channelId));
}

// Asked of the channel and not just the server, as is canManageReactions(), so the answer can
// differ between two channels of one server.
bool ChannelChat::canReact() const {
    if (!m_channelId)
        return false;
    const QString id = serverId();
    return core::hasChannelPermission(m_services.servers.server(id),
                                      m_services.servers.channel(id, *m_channelId),
                                      core::Permission::AddReactions, signedInUserId());
}

bool ChannelChat::canManageReactions() const {
    if (!m_channelId)
        return false;
    const QString id = serverId();
    return core::hasChannelPermission(m_services.servers.server(id),
                                      m_services.servers.channel(id, *m_channelId),
                                      core::Permission::ManageReactions, signedInUserId());
}

} // namespace parlevo::chat
