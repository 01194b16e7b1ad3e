#include "client/chat/servers/ChannelSidebar.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/NavigationStore.h"
#include "client/chat/RequestFeedback.h"
#include "client/chat/ServerStore.h"
#include "client/chat/servers/ServerStructureLoader.h"
#include "client/chat/servers/SidebarRules.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ApiError.h"
#include "client/core/api/ServerApi.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/hub/HubClient.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/session/SessionStore.h"

#include <QPointer>

#include <algorithm>
#include <limits>
#include <utility>

namespace parlevo::chat {

namespace {

// A slot index from QML: below 0 is the end of the list (moves clamp it).
int slotIndex(int index) {
    return index < 0 ? std::numeric_limits<int>::max() : index;
}

// An empty category id stands for the top level. A category id with index -1 means the end of that
// category.
DropTarget dropTarget(const QString& categoryId, int index) {
    return categoryId.isEmpty() ? DropTarget::topLevel(slotIndex(index))
                                : DropTarget::inCategory(categoryId, slotIndex(index));
}

LayoutItem::Kind layoutKind(ChannelTreeModel::ItemKind kind) {
    return kind == ChannelTreeModel::ItemKind::Category ? LayoutItem::Kind::Category
                                                        : LayoutItem::Kind::Channel;
}

// After every category and channel of the server, so that moving it to the
// chosen slot counts the list as the user saw it.
int positionAfterAll(const ChannelStructure& structure) {
    // Starting at -1 gives 0 for a server without any records. With 2 as the highest category
    // position and 5 as the highest channel position the result is 6.
    int last = -1;
    for (const ChannelCategory& category : structure.categories)
        last = std::max(last, category.position);
    for (const Channel& channel : structure.channels)
        last = std::max(last, channel.position);
    return last + 1;
}

// The same work with its answer or outcome dropped: for writes whose answer
// nothing reads, and for actions whose outcome is already shown (toasts).
template <typename Result>
QCoro::Task<> withoutResult(QCoro::Task<Result> action) {
    // The task is a by-value parameter, so the coroutine frame owns it until it has finished.
    co_await action;
}

} // namespace

ChannelSidebar::ChannelSidebar(Services services, QObject* parent)
    : QObject(parent)
    , m_api(services.api)
    , m_hub(services.hub)
    , m_session(services.session)
    , m_localizer(services.localizer)
    , m_toasts(services.toasts)
    , m_servers(services.servers)
    , m_structure(services.structure)
    , m_navigation(services.navigation)
    , m_compareIds([&localizer = services.localizer](const QString& a, const QString& b) {
        // The comparator keeps a reference to the localizer, which therefore has to outlive it.
        return localizer.compareText(a, b);
    }) {
    // Menus and the create and drag checks are computed on each read from the active server's
    // record and the user id, so a change to any of these has to be announced as accessChanged.
    connect(&m_servers, &ServerStore::serversChanged, this, &ChannelSidebar::accessChanged);
    connect(&m_servers, &ServerStore::activeServerChanged, this, &ChannelSidebar::accessChanged);
    connect(&m_session, &core::SessionStore::userChanged, this, &ChannelSidebar::accessChanged);
}

// Null means that there is no active server to work on. The coroutines read the id from the record
// before they suspend and do not use the pointer afterwards.
const Server* ChannelSidebar::activeServer() const {
    return m_servers.server(m_servers.activeServerIdText());
}

QString ChannelSidebar::myUserId() const {
    const std::optional<core::SessionUser>& user = m_session.user();
    return user ? user->id : QString();
}

QList<SidebarMenuEntry> ChannelSidebar::serverMenu() const {
    return serverMenuEntries(activeServer(), myUserId());
}

QList<SidebarMenuEntry> ChannelSidebar::categoryMenu() const {
    return categoryMenuEntries(activeServer(), myUserId());
}

QList<SidebarMenuEntry> ChannelSidebar::channelMenu() const {
    return channelMenuEntries(activeServer(), myUserId());
}

QList<SidebarMenuEntry> ChannelSidebar::insertMenu() const {
    return insertMenuEntries(activeServer(), myUserId());
}

bool ChannelSidebar::canCreateChannels() const {
    return showsCreateButtons(activeServer(), myUserId());
}

bool ChannelSidebar::canDrag() const {
    return canDragItems(activeServer(), myUserId(), m_saving);
}

int ChannelSidebar::topicLimit() const {
    return kTopicLimit;
}

// Creates the channel, then moves it to the chosen slot. The draft carries the category but no
// slot, so placing it takes a second request, the layout save. Once the service has created the
// channel the result is true, even if the placing is refused or the sidebar is gone by then.
QCoro::Task<bool> ChannelSidebar::createChannel(QString name, QString topic, ChannelType type,
                                                DropTarget target) {
    QPointer<ChannelSidebar> self(this);
    const Server* server = activeServer();
    const std::optional<QString> sentName = nameToSend(name);
    if (!server || !sentName)
        co_return false;
    // Fixed before the first suspension: the active server may change while the request runs, and
    // the answer belongs to this one.
    const QString serverId = server->id;
    core::ChannelDraft draft{*sentName, topicToSend(topic), type, std::nullopt};
    if (target.scope == DropTarget::Scope::Category)
        draft.categoryId = target.categoryId;
    Channel created;
    try {
        created = co_await m_api.createChannel(serverId, draft);
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] channel creation failed:" << error.code;
        if (self)
            m_toasts.error(
                m_localizer.translate(QStringLiteral("channelSidebar.createChannelFailed")));
        co_return false;
    } catch (const core::SessionEnded&) {
        // An ended session fails without a toast, unlike an error from the service.
        co_return false;
    }
    if (!self)
        co_return true;
    // A record that names another server cannot be merged into this server's lists, so the
    // structure is read again instead.
    if (created.serverId != serverId) {
        co_await reload(serverId);
        co_return true;
    }
    // Read from the store after the answer, not before the request, so that changes which arrived
    // in between are kept.
    ChannelStructure structure{m_servers.categories(serverId), m_servers.channels(serverId)};
    // A structure refresh may have brought the new channel in already.
    structure.channels.removeIf([&created](const Channel& c) { return c.id == created.id; });
    // On a server with only the top-level entries A, B, C at 0 to 2 and a drop at slot 1, the new
    // channel starts at 3. moveLayoutItem then takes it from index 3 and inserts it at 1, giving
    // A, new, B, C numbered 0 to 3.
    created.position = positionAfterAll(structure);
    structure.channels.append(created);
    // Started on a line of its own: GCC 12 destroys temporaries of a
    // co_await's full expression twice.
    QCoro::Task<> placing =
        place(serverId, std::move(structure), {LayoutItem::Kind::Channel, created.id}, target);
    co_await placing;
    co_return true;
}

// Takes the same steps as createChannel. The target has to be at the top level: for a slot inside
// a category moveLayoutItem returns nothing, and place falls back to a reload.
QCoro::Task<bool> ChannelSidebar::createCategory(QString name, DropTarget target) {
    QPointer<ChannelSidebar> self(this);
    const Server* server = activeServer();
    const std::optional<QString> sentName = nameToSend(name);
    if (!server || !sentName)
        co_return false;
    const QString serverId = server->id;
    ChannelCategory created;
    try {
        created = co_await m_api.createCategory(serverId, *sentName);
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] category creation failed:" << error.code;
        if (self)
            m_toasts.error(
                m_localizer.translate(QStringLiteral("channelSidebar.createCategoryFailed")));
        co_return false;
    } catch (const core::SessionEnded&) {
        co_return false;
    }
    if (!self)
        co_return true;
    if (created.serverId != serverId) {
        co_await reload(serverId);
        co_return true;
    }
    ChannelStructure structure{m_servers.categories(serverId), m_servers.channels(serverId)};
    // displayOrder keeps the first record of an id, so an older copy left in the list would win
    // over the position set below.
    structure.categories.removeIf(
        [&created](const ChannelCategory& c) { return c.id == created.id; });
    created.position = positionAfterAll(structure);
    structure.categories.append(created);
    QCoro::Task<> placing =
        place(serverId, std::move(structure), {LayoutItem::Kind::Category, created.id}, target);
    co_await placing;
    co_return true;
}

// Puts a newly created item at its slot and saves the layout. The structure must already contain
// the item; if it or the target category is missing, the service's order is loaded instead. The
// arguments are taken by value because the frame has to own them across suspensions.
QCoro::Task<> ChannelSidebar::place(QString serverId, ChannelStructure structure, LayoutItem item,
                                    DropTarget target) {
    std::optional<ChannelStructure> moved =
        moveLayoutItem(structure.categories, structure.channels, item, target, m_compareIds);
    // Another save in flight: the service's order, with the new item at its
    // end, is shown instead of a second save.
    if (moved && !m_saving) {
        // The outcome is not passed on: saveLayout reports a refusal itself, and the created item
        // exists either way.
        QCoro::Task<bool> saving = saveLayout(serverId, std::move(*moved));
        co_await saving;
        co_return;
    }
    co_await reload(serverId);
}

// Shows the new structure, sends it, and resolves to whether the service accepted it. After a
// refusal a toast appears and the reload asks for the service's order. When the session has ended
// neither happens, but the saving flag is still cleared.
QCoro::Task<bool> ChannelSidebar::saveLayout(QString serverId, ChannelStructure structure) {
    QPointer<ChannelSidebar> self(this);
    // The store changes before the request goes out, so a dropped item stays at its new place
    // while the save runs.
    m_servers.setStructure(serverId, structure.categories, structure.channels);
    // Set before the first suspension, because place and canDrag read the flag to keep a second
    // save from starting.
    setSaving(true);
    bool saved = false;
    bool sessionEnded = false;
    try {
        QCoro::Task<> request = m_api.reorderChannelLayout(serverId, channelLayoutOf(structure));
        co_await request;
        saved = true;
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] channel layout save failed:" << error.code;
    } catch (const core::SessionEnded&) {
        sessionEnded = true;
    }
    // The result is a local in the coroutine frame, so it can still be returned when the sidebar
    // no longer exists.
    if (!self)
        co_return saved;
    if (!saved && !sessionEnded) {
        m_toasts.error(m_localizer.translate(QStringLiteral("channelSidebar.reorderFailed")));
        // Still saving until the service's order is back, so that no drag
        // starts from the order that was refused.
        co_await reload(serverId);
        // The reload suspended once more, so the sidebar has to be checked again before its flag
        // is touched.
        if (!self)
            co_return false;
    }
    setSaving(false);
    co_return saved;
}

// The record in the API's answer is dropped and the store catches up through a reload. That lets
// edits share writeThenSync with deletions, whose requests have no answer to pass on.
QCoro::Task<bool> ChannelSidebar::updateChannel(QString channelId, QString name, QString topic) {
    const Server* server = activeServer();
    const std::optional<QString> sentName = nameToSend(name);
    if (!server || !sentName)
        co_return false;
    // Each task on a line of its own: GCC 12 destroys temporaries of a
    // co_await's full expression twice.
    QCoro::Task<> request =
        withoutResult(m_api.updateChannel(server->id, channelId, *sentName, topicToSend(topic)));
    // QCoro tasks start when they are created, so the request is already under way here;
    // writeThenSync only waits for it.
    QCoro::Task<bool> written =
        writeThenSync(server->id, std::move(request), "channel update",
                      QStringLiteral("channelSidebar.updateChannelFailed"), Sync::Reload);
    const bool succeeded = co_await written;
    co_return succeeded;
}

QCoro::Task<bool> ChannelSidebar::updateCategory(QString categoryId, QString name) {
    const Server* server = activeServer();
    const std::optional<QString> sentName = nameToSend(name);
    if (!server || !sentName)
        co_return false;
    QCoro::Task<> request = withoutResult(m_api.updateCategory(server->id, categoryId, *sentName));
    QCoro::Task<bool> written =
        writeThenSync(server->id, std::move(request), "category update",
                      QStringLiteral("channelSidebar.updateCategoryFailed"), Sync::Reload);
    const bool succeeded = co_await written;
    co_return succeeded;
}

// Needs no name check, unlike the updates, and no typed confirmation, unlike deleteServer.
QCoro::Task<bool> ChannelSidebar::deleteChannel(QString channelId) {
    const Server* server = activeServer();
    if (!server)
        co_return false;
    QCoro::Task<> request = m_api.deleteChannel(server->id, channelId);
    QCoro::Task<bool> written =
        writeThenSync(server->id, std::move(request), "channel deletion",
                      QStringLiteral("channelSidebar.deleteChannelFailed"), Sync::Refresh);
    const bool succeeded = co_await written;
    co_return succeeded;
}

// Channels of the deleted category are not changed here; the refresh that follows brings in
// whatever the service made of them.
QCoro::Task<bool> ChannelSidebar::deleteCategory(QString categoryId) {
    const Server* server = activeServer();
    if (!server)
        co_return false;
    QCoro::Task<> request = m_api.deleteCategory(server->id, categoryId);
    QCoro::Task<bool> written =
        writeThenSync(server->id, std::move(request), "category deletion",
                      QStringLiteral("channelSidebar.deleteCategoryFailed"), Sync::Refresh);
    const bool succeeded = co_await written;
    co_return succeeded;
}

// Waits for a write that has already been started, then reads the structure again by reload or
// refresh. A failed write skips that step. The result speaks for the write, not for the sync after
// it. The failure key names the text for the toast, while the plain string describes the action to
// awaitWrite.
QCoro::Task<bool> ChannelSidebar::writeThenSync(QString serverId, QCoro::Task<> request,
                                                const char* what, QString failureKey, Sync sync) {
    QPointer<ChannelSidebar> self(this);
    QCoro::Task<bool> written =
        awaitWrite(std::move(request),
                   {m_toasts, m_localizer, what, std::move(failureKey), /*serviceText=*/false});
    if (!co_await written)
        co_return false;
    // Syncs the server that was written to, which need not be the active one any more.
    if (self && sync == Sync::Reload)
        co_await reload(serverId);
    else if (self)
        co_await refresh(serverId);
    co_return true;
}

QCoro::Task<bool> ChannelSidebar::moveItem(LayoutItem item, DropTarget target) {
    const Server* server = activeServer();
    // Asked again at the drop, since access may have changed or a save may have begun while the
    // item was being dragged.
    if (!server || !canDrag())
        co_return false;
    const QString serverId = server->id;
    std::optional<ChannelStructure> moved = moveLayoutItem(
        m_servers.categories(serverId), m_servers.channels(serverId), item, target, m_compareIds);
    // The item or its target category may have left the store during the drag; then no request is
    // sent.
    if (!moved)
        co_return false;
    QCoro::Task<bool> saving = saveLayout(serverId, std::move(*moved));
    const bool saved = co_await saving;
    co_return saved;
}

QCoro::Task<bool> ChannelSidebar::moveMember(QString userId, QString channelId) {
    const Server* server = activeServer();
    // The lookup is limited to the active server, so a null channel covers both a missing server
    // and a channel that is not in it.
    const Channel* channel = server ? m_servers.channel(server->id, channelId) : nullptr;
    // Only a channel that is not a text channel can take a member, and the permission check is
    // repeated here before anything is sent.
    if (!channel || channel->isText() || !canDragMember(userId))
        co_return false;
    // Unlike a layout save, the move is not written to the store ahead of the answer.
    QCoro::Task<bool> moving = awaitWrite(
        m_api.moveMemberVoiceChannel(server->id, userId, channelId),
        {m_toasts, m_localizer, "moving a member", QStringLiteral("moderation.moveMemberFailed")});
    const bool moved = co_await moving;
    co_return moved;
}

QCoro::Task<bool> ChannelSidebar::leaveOrDeleteServer(QString serverId, ServerExit exit,
                                                      ExitPlace place) {
    QPointer<ChannelSidebar> self(this);
    if (!m_servers.server(serverId))
        co_return false;
    // A voice session in the server would be left first; until voice
    // sessions exist there is none.
    const bool deleting = exit == ServerExit::Delete;
    // Read now: the service's removal event may beat its answer here and
    // take the server away first.
    const bool wasOpen = m_navigation.activeWorkspace() == NavigationStore::kServer &&
                         m_servers.activeServerIdText() == serverId;
    try {
        if (deleting)
            co_await m_api.deleteServer(serverId);
        else
            co_await m_api.leave(serverId);
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] leaving or deleting a server failed:" << error.code;
        if (self)
            m_toasts.error(deleting
                               ? m_localizer.translate(QStringLiteral("serverManage.error.delete"))
                               : m_localizer.translate(QStringLiteral("serverManage.error.leave")));
        co_return false;
    } catch (const core::SessionEnded&) {
        co_return false;
    }
    if (!self)
        co_return true;
    core::fireAndForget(m_hub.leaveServer(serverId), lcChat,
                        "[app] leaving a removed server's hub group");
    m_servers.removeServer(serverId);
    if (place == ExitPlace::Sidebar)
        m_navigation.setActiveWorkspace(NavigationStore::kFriends);
    else
        emit removedFromRail(serverId, wasOpen);
    m_toasts.success(deleting
                         ? m_localizer.translate(QStringLiteral("serverManage.success.delete"))
                         : m_localizer.translate(QStringLiteral("serverManage.success.leave")));
    co_return true;
}

QCoro::Task<bool> ChannelSidebar::deleteServer(QString serverId, QString typedName,
                                               ExitPlace place) {
    if (!deleteConfirmationMatches(serverId, typedName))
        co_return false;
    const bool deleted = co_await leaveOrDeleteServer(serverId, ServerExit::Delete, place);
    co_return deleted;
}

// Not a coroutine itself: it hands back the loader's task, so an exception from that task reaches
// whoever awaits it.
QCoro::Task<> ChannelSidebar::reload(QString serverId) {
    return m_structure.reload(std::move(serverId));
}

// Both exceptions end here, so a deletion that went through still counts as successful when the
// refresh after it fails. That failure is logged at most, without a toast.
QCoro::Task<> ChannelSidebar::refresh(QString serverId) {
    try {
        co_await m_structure.refresh(serverId);
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] server structure refresh failed:" << error.code;
    } catch (const core::SessionEnded&) {
    }
}

void ChannelSidebar::setSaving(bool saving) {
    // exchange stores the new value and returns the old one, so setting the same value twice emits
    // nothing.
    if (std::exchange(m_saving, saving) == saving)
        return;
    emit savingChanged();
    // canDrag takes the saving flag into account, so the drag permission may change along with it.
    emit accessChanged();
}

// The action has already run up to its first suspension when it arrives here, because QCoro tasks
// start on creation. One that failed its own checks is already finished and still gets its
// requestFinished through report.
void ChannelSidebar::submit(Request request, QCoro::Task<bool> action) {
    core::fireAndForget(report(request, std::move(action)), lcChat, "[app] sidebar request");
}

QCoro::Task<> ChannelSidebar::report(Request request, QCoro::Task<bool> action) {
    QPointer<ChannelSidebar> self(this);
    // A count rather than a flag, because requests can overlap. Two at once take it through 1, 2,
    // 1, 0, and busyChanged goes out only at the first and the last step.
    if (++m_busy == 1)
        emit busyChanged();
    const bool succeeded = co_await action;
    if (!self)
        co_return;
    if (--m_busy == 0)
        emit busyChanged();
    // Sent after the count has dropped, so a handler finds this request no longer counted.
    emit requestFinished(request, succeeded);
}

void ChannelSidebar::submitCreateChannel(const QString& name, const QString& topic,
                                         ChannelTreeModel::ChannelKind kind,
                                         const QString& categoryId, int index) {
    // Every kind other than Voice creates a text channel.
    const ChannelType type =
        kind == ChannelTreeModel::ChannelKind::Voice ? ChannelType::Voice : ChannelType::Text;
    submit(Request::CreateChannel, createChannel(name, topic, type, dropTarget(categoryId, index)));
}

void ChannelSidebar::submitCreateCategory(const QString& name, int index) {
    // Takes only an index, since categories do not nest and always go to the top level.
    submit(Request::CreateCategory, createCategory(name, DropTarget::topLevel(slotIndex(index))));
}

void ChannelSidebar::submitChannelUpdate(const QString& channelId, const QString& name,
                                         const QString& topic) {
    submit(Request::UpdateChannel, updateChannel(channelId, name, topic));
}

void ChannelSidebar::submitCategoryUpdate(const QString& categoryId, const QString& name) {
    submit(Request::UpdateCategory, updateCategory(categoryId, name));
}

void ChannelSidebar::submitChannelDelete(const QString& channelId) {
    submit(Request::DeleteChannel, deleteChannel(channelId));
}

void ChannelSidebar::submitCategoryDelete(const QString& categoryId) {
    submit(Request::DeleteCategory, deleteCategory(categoryId));
}

void ChannelSidebar::submitServerDelete(const QString& serverId, const QString& typedName,
                                        bool fromRail) {
    submit(Request::DeleteServer,
           deleteServer(serverId, typedName, fromRail ? ExitPlace::Rail : ExitPlace::Sidebar));
}

void ChannelSidebar::submitServerLeave(const QString& serverId, bool fromRail) {
    submit(Request::LeaveServer,
           leaveOrDeleteServer(serverId, ServerExit::Leave,
                               fromRail ? ExitPlace::Rail : ExitPlace::Sidebar));
}

// Runs outside submit, so a drop neither counts as busy nor emits requestFinished. While its save
// runs, the saving flag set in saveLayout marks it instead.
void ChannelSidebar::dropItem(ChannelTreeModel::ItemKind kind, const QString& id,
                              const QString& categoryId, int index) {
    core::fireAndForget(
        withoutResult(moveItem({layoutKind(kind), id}, dropTarget(categoryId, index))), lcChat,
        "[app] channel sidebar drop");
}

// Also bypasses submit; moveMember checks the channel and the permission itself, so an unsuitable
// drop ends without a request.
void ChannelSidebar::dropMember(const QString& userId, const QString& channelId) {
    core::fireAndForget(withoutResult(moveMember(userId, channelId)), lcChat,
                        "[app] voice member drop");
}

QString ChannelSidebar::limitTopic(const QString& input) const {
    return limitTopicInput(input);
}

int ChannelSidebar::topicLength(const QString& input) const {
    // Here and in the forwarding methods below, chat:: selects the free function; the bare name
    // would find the member.
    return chat::topicLength(input);
}

// False while a submitted request is running, which holds back a second one. The name goes through
// the same nameToSend that the create and update coroutines use, so both agree on what can be
// sent.
bool ChannelSidebar::canSubmitName(const QString& name) const {
    return !isBusy() && nameToSend(name).has_value();
}

bool ChannelSidebar::deleteConfirmationMatches(const QString& serverId,
                                               const QString& typed) const {
    // A server that is not in the store matches no typed name.
    const Server* server = m_servers.server(serverId);
    return server && chat::deleteConfirmationMatches(server->name, typed);
}

bool ChannelSidebar::startsDrag(QPointF press, QPointF current) const {
    return chat::startsDrag(press, current);
}

bool ChannelSidebar::offersSlot(ChannelTreeModel::ItemKind dragged, bool insideCategory) const {
    return chat::offersSlot(layoutKind(dragged), insideCategory ? DropTarget::Scope::Category
                                                                : DropTarget::Scope::TopLevel);
}

// The permissions are those of the signed-in user, while the target is the member being dragged.
// Without an active server, or for a user who is not a member of it, the answer is false.
bool ChannelSidebar::canDragMember(const QString& userId) const {
    const Server* server = activeServer();
    const ServerMember* target = server ? m_servers.member(server->id, userId) : nullptr;
    return target &&
           chat::canDragMember(m_servers.permissionContext(server->id, myUserId()), *target);
}

QString ChannelSidebar::dragPreviewKey(ChannelTreeModel::ItemKind dragged,
                                       ChannelTreeModel::ChannelKind kind) const {
    return chat::dragPreviewKey(layoutKind(dragged), kind == ChannelTreeModel::ChannelKind::Voice
                                                         ? ChannelType::Voice
                                                         : ChannelType::Text);
}

QPointF ChannelSidebar::menuPosition(SidebarMenu::Placement placement, QPointF pointer,
                                     QSizeF window) const {
    return chat::menuPosition(placement, pointer, window);
}

bool ChannelSidebar::submenuOpensLeft(qreal pointerX, qreal windowWidth) const {
    return chat::submenuOpensLeft(pointerX, windowWidth);
}

} // namespace parlevo::chat
