#include "client/chat/social/SocialStore.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/RequestFeedback.h"
#include "client/chat/messageactions/PanelTexts.h"
#include "client/chat/social/PeopleModel.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ApiCatalogue.h"
#include "client/core/api/ApiError.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/async/SingleFlight.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/i18n/UiLocale.h"
#include "client/core/session/SessionStore.h"

#include <QJsonObject>
#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace parlevo::chat {

namespace {

PersonRow personOf(const core::UserSummary& user) {
    PersonRow row;
    row.userId = user.userId;
    row.username = user.username;
    row.displayName = user.displayName;
    row.avatarUrl = user.avatarUrl;
    row.status = user.status;
    return row;
}

// The row's `since` is the time the request was made; for friends, showFriends fills the same
// field with the start of the friendship.
PersonRow requestRow(const core::FriendRequest& request) {
    PersonRow row = personOf(request.user);
    row.friendshipId = request.friendshipId;
    row.since = request.createdAt;
    return row;
}

// The profile's fields on one person; the user name only when it came.
template <typename Person>
bool patchPerson(Person& person, const core::ProfileChange& change) {
    // True means the person matched, even when the new values equal the old ones.
    if (person.userId != change.userId)
        return false;
    person.displayName = change.displayName;
    person.avatarUrl = change.avatarUrl;
    if (change.username)
        person.username = *change.username;
    return true;
}

// One reload of the overview; the store may be gone by the time it answers.
QCoro::Task<bool> reloadInto(QPointer<SocialStore> store, core::FriendsApi& api) {
    QCoro::Task<std::optional<core::FriendsOverview>> request = api.getOverviewInBackground();
    std::optional<core::FriendsOverview> overview = co_await std::move(request);
    // A reload without an answer returns false and leaves the previous overview in place.
    if (!store || !overview)
        co_return false;
    store->applyOverview(std::move(*overview));
    co_return true;
}

} // namespace

SocialStore::SocialStore(Services services, QObject* parent)
    : SocialStore(services, Options{}, parent) {}

// The models are created in the initialiser list because relabel() at the end of the body already
// uses them. The counts start as five zeros, so announcing a still empty overview sends no signal.
SocialStore::SocialStore(Services services, Options options, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_options(options)
    , m_friendsModel(std::make_unique<PeopleModel>())
    , m_incomingModel(std::make_unique<PeopleModel>())
    , m_outgoingModel(std::make_unique<PeopleModel>())
    , m_blockedModel(std::make_unique<PeopleModel>())
    , m_searchModel(std::make_unique<PeopleModel>())
    , m_refresh(std::make_unique<core::SingleFlight<bool>>())
    , m_counts{0, 0, 0, 0, 0} {
    // Single shot together with a restart on each new query means that only a pause in typing
    // starts a search. The generation is read when the timer fires, so the run belongs to the
    // latest query.
    m_searchTimer.setSingleShot(true);
    connect(&m_searchTimer, &QTimer::timeout, this, [this] {
        core::fireAndForget(runSearch(m_searchGeneration), lcChat, "[app] searching users");
    });
    // Names sort and presences read in the interface language.
    connect(&m_services.localizer, &core::Localizer::localeChanged, this, [this] {
        relabel();
        showFriends();
    });
    // The privacy setting is read from the session user, so a change of user may change it too.
    connect(&m_services.session, &core::SessionStore::userChanged, this,
            &SocialStore::directMessagePrivacyChanged);
    relabel();
}

// Defined here, where PeopleModel and SingleFlight are complete types, as the unique_ptr members
// need for deleting them.
SocialStore::~SocialStore() = default;

// Sorts a copy; m_overview keeps its friends in the order they came.
QList<core::FriendEntry> SocialStore::sortedFriends() const {
    QList<core::FriendEntry> friends = m_overview.friends;
    core::Localizer& localizer = m_services.localizer;
    sortFriends(friends, [&localizer](const QString& a, const QString& b) {
        return localizer.compareText(a, b);
    });
    return friends;
}

// The pointer leads into m_overview.friends and is valid only until that list changes, so it must
// not be kept across a co_await. Null means the person is not a friend.
const core::FriendEntry* SocialStore::friendEntry(const QString& userId) const {
    for (const core::FriendEntry& entry : m_overview.friends) {
        if (entry.userId == userId)
            return &entry;
    }
    return nullptr;
}

bool SocialStore::isIncomingRequest(const QString& friendshipId) const {
    return std::any_of(m_overview.incomingRequests.cbegin(), m_overview.incomingRequests.cend(),
                       [&friendshipId](const core::FriendRequest& request) {
                           return request.friendshipId == friendshipId;
                       });
}

bool SocialStore::hasBlocked(const QString& userId) const {
    return std::any_of(m_overview.blockedUsers.cbegin(), m_overview.blockedUsers.cend(),
                       [&userId](const core::BlockedUserEntry& b) { return b.userId == userId; });
}

// Idle and Dnd count as online too: one Online, one Dnd and one Offline friend give 2.
int SocialStore::onlineFriendCount() const {
    return static_cast<int>(std::count_if(
        m_overview.friends.cbegin(), m_overview.friends.cend(),
        [](const core::FriendEntry& entry) { return entry.status != PresenceStatus::Offline; }));
}

// Without a session user the answer is true.
bool SocialStore::allowDirectMessagesFromNonFriends() const {
    const std::optional<core::SessionUser>& user = m_services.session.user();
    return !user || user->allowDirectMessagesFromNonFriends;
}

void SocialStore::applyOverview(core::FriendsOverview overview) {
    m_overview = std::move(overview);
    showAll();
    emit overviewChanged();
    announceCounts();
    // Worked out before the flags are overwritten. The first overview, or one that ends a running
    // load, changes the state; a later background reload replaces the data without
    // overviewStateChanged.
    const bool changed = !m_overviewLoaded || m_overviewLoading;
    m_overviewLoaded = true;
    m_overviewLoading = false;
    if (changed)
        emit overviewStateChanged();
}

void SocialStore::setOverviewLoading(bool loading) {
    if (m_overviewLoading == loading)
        return;
    m_overviewLoading = loading;
    emit overviewStateChanged();
}

void SocialStore::updateFriendStatus(const QString& userId, PresenceStatus status) {
    for (core::FriendEntry& entry : m_overview.friends) {
        // An unchanged status is passed over, so a repeated presence event rebuilds nothing and
        // sends no signal.
        if (entry.userId != userId || entry.status == status)
            continue;
        // The record is changed before the model, since the fallback showFriends() below rebuilds
        // the rows from it.
        entry.status = status;
        // One row moves to its new place; a tie with a neighbour needs the
        // whole order.
        core::Localizer& localizer = m_services.localizer;
        const TextCompare compare = [&localizer](const QString& a, const QString& b) {
            return localizer.compareText(a, b);
        };
        const bool placed = m_friendsModel->changeRow(
            userId, [status](PersonRow& row) { row.status = status; },
            [&compare](const PersonRow& a, const PersonRow& b) {
                return compareFriends(a.status, personName(a.displayName, a.username), b.status,
                                      personName(b.displayName, b.username), compare);
            });
        if (!placed)
            showFriends();
        emit overviewChanged();
        announceCounts();
        return;
    }
}

void SocialStore::updateUserProfile(const core::ProfileChange& change) {
    bool changed = false;
    // The |= operator does not short-circuit, so patchPerson runs for each entry. That matters
    // because one person can be in several lists and in the search results at once.
    for (core::FriendEntry& entry : m_overview.friends)
        changed |= patchPerson(entry, change);
    for (QList<core::FriendRequest>* requests :
         {&m_overview.incomingRequests, &m_overview.outgoingRequests}) {
        for (core::FriendRequest& request : *requests)
            changed |= patchPerson(request.user, change);
    }
    for (QList<core::BlockedUserEntry>* blocked :
         {&m_overview.blockedUsers, &m_overview.blockedByUsers}) {
        for (core::BlockedUserEntry& entry : *blocked)
            changed |= patchPerson(entry, change);
    }
    bool found = false;
    for (core::UserSearchResult& result : m_searchResults)
        found |= patchPerson(result, change);
    // showAll() rebuilds the search rows as well, so the second branch is needed only for a person
    // known from the search alone. The overview is then untouched and overviewChanged is not sent.
    if (changed) {
        showAll();
        emit overviewChanged();
    } else if (found) {
        showSearch();
    }
}

void SocialStore::removeFriend(const QString& userId) {
    const auto removed = m_overview.friends.removeIf(
        [&userId](const core::FriendEntry& entry) { return entry.userId == userId; });
    // An id that is not in the list ends here without signals, for example when the removal was
    // already applied by a reload.
    if (removed == 0)
        return;
    showFriends();
    // The search offer depends on the friends list: a result marked Friends now becomes None in
    // withOverview and offers a new request.
    showSearch();
    emit overviewChanged();
    announceCounts();
}

void SocialStore::setSearchResults(QList<core::UserSearchResult> results) {
    m_searchResults = std::move(results);
    showSearch();
}

void SocialStore::clearSearch() {
    // A search still under way compares its generation with this one when it answers, and drops
    // its results once they differ.
    ++m_searchGeneration;
    m_searchTimer.stop();
    // Must be read before the fields are emptied, otherwise the signal would be lost.
    const bool changed = !m_searchText.isEmpty() || !m_searchQuery.isEmpty() || m_searchLoading;
    m_searchText.clear();
    m_searchQuery.clear();
    m_searchLoading = false;
    setSearchResults({});
    if (changed)
        emit searchChanged();
}

void SocialStore::reset() {
    clearSearch();
    // Flows still running find their mark gone; their endFlow() then does nothing unless a new
    // flow has marked the same person.
    m_busy.clear();
    m_privacySaving = false;
    m_overview = {};
    showAll();
    emit overviewChanged();
    announceCounts();
    // The single | evaluates both sides, so both flags are cleared. With || a loaded overview
    // would skip the second exchange and leave the loading flag set.
    if (std::exchange(m_overviewLoaded, false) | std::exchange(m_overviewLoading, false))
        emit overviewStateChanged();
}

QCoro::Task<> SocialStore::loadOverview() {
    const QPointer<SocialStore> self(this);
    // Set before the request so that listeners can show the wait; applyOverview() clears it again.
    setOverviewLoading(true);
    core::FriendsOverview overview;
    try {
        QCoro::Task<core::FriendsOverview> request = m_services.api.friendsApi.getOverview();
        overview = co_await std::move(request);
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] loading the friends overview failed:" << error.code;
    } catch (const core::SessionEnded&) {
        co_return;
    }
    // The store may have been destroyed during the await, so `self` is checked before a member is
    // touched.
    if (self)
        applyOverview(std::move(overview));
}

QCoro::Task<bool> SocialStore::refreshOverview() {
    const QPointer<SocialStore> self(this);
    core::FriendsApi& api = m_services.api.friendsApi;
    // The single flight receives a function that creates the reload, not a reload already begun.
    // The function captures a QPointer and the api reference instead of `this`, and reloadInto
    // checks the pointer once the answer is there.
    QCoro::Task<bool> flight = m_refresh->request([self, &api] { return reloadInto(self, api); });
    co_return co_await std::move(flight);
}

void SocialStore::setSearchText(const QString& text) {
    if (text == m_searchText)
        return;
    const std::optional<QString> query = searchQueryOf(text);
    if (!query) {
        // clearSearch() also empties m_searchText, so the short text has to be stored after it.
        // Typing "a" thus removes the old results but keeps "a" as the text.
        clearSearch();
        m_searchText = text;
        emit searchChanged();
        return;
    }
    m_searchText = text;
    // Only the trimmed query counts here. Going from "an" to "an " updates the text but neither
    // restarts the timer nor discards a running search. A new query raises the generation at once,
    // so an answer to the old one is ignored even before the timer fires.
    if (*query != m_searchQuery) {
        ++m_searchGeneration;
        m_searchQuery = *query;
        m_searchTimer.start(m_options.searchDelayMs);
    }
    emit searchChanged();
}

QCoro::Task<> SocialStore::repeatSearch() {
    if (m_searchQuery.isEmpty())
        co_return;
    // A waiting timer would run the same query a second time, as the run started here already
    // takes the latest one.
    m_searchTimer.stop();
    QCoro::Task<> search = runSearch(++m_searchGeneration);
    co_await std::move(search);
}

QCoro::Task<> SocialStore::runSearch(quint64 generation) {
    const QPointer<SocialStore> self(this);
    // Copied before the first await, since m_searchQuery can change while the request is under
    // way.
    const QString query = m_searchQuery;
    setSearchLoading(true);
    QList<core::UserSearchResult> results;
    try {
        QCoro::Task<QList<core::UserSearchResult>> request =
            m_services.api.friendsApi.search(query);
        results = co_await std::move(request);
    } catch (const core::ApiError& error) {
        // The results stay empty after a failure, so the list is cleared below if this run is
        // still the current one.
        qCInfo(lcChat) << "[app] searching users failed:" << error.code;
    } catch (const core::SessionEnded&) {
        co_return;
    }
    // An outdated run must not touch the loading flag either. Whatever raised the generation has
    // cleared the flag itself, in clearSearch(), or leads to a newer run that will.
    if (!self || generation != m_searchGeneration)
        co_return;
    // setSearchResults() sends no signal of its own; the rows are in place when
    // setSearchLoading(false) emits searchChanged.
    setSearchResults(std::move(results));
    setSearchLoading(false);
}

void SocialStore::setSearchLoading(bool loading) {
    if (m_searchLoading == loading)
        return;
    m_searchLoading = loading;
    emit searchChanged();
}

// Finds the person behind a request id, so that flows on requests and flows on people share the
// same busy key. The search results are a fallback for requests the overview does not list. If
// nobody matches, the request id itself becomes the key, which still keeps the same request from
// running twice.
QString SocialStore::targetOfRequest(const QString& friendshipId) const {
    for (const QList<core::FriendRequest>* requests :
         {&m_overview.incomingRequests, &m_overview.outgoingRequests}) {
        for (const core::FriendRequest& request : *requests) {
            if (request.friendshipId == friendshipId)
                return request.user.userId;
        }
    }
    for (const core::UserSearchResult& result : m_searchResults) {
        if (result.friendshipId == friendshipId)
            return result.userId;
    }
    return friendshipId;
}

// Allows one flow per target: while "block" runs for a person, "send" for the same person is
// refused, but other people are unaffected. Each successful call needs a matching endFlow(), or
// the person stays busy until reset().
bool SocialStore::beginFlow(const QString& target, const QString& action) {
    if (target.isEmpty() || m_busy.contains(target))
        return false;
    m_busy.insert(target, action);
    // The same person may have a row in several models, and each row carries the busy action.
    showAll();
    emit busyChanged(target);
    return true;
}

void SocialStore::endFlow(const QString& target) {
    // Nothing to remove means the mark was already cleared, for example by reset(), so no signal
    // is sent.
    if (!m_busy.remove(target))
        return;
    showAll();
    emit busyChanged(target);
}

// The overview comes first, so the repeated search is merged with the new relationships when its
// results are shown.
QCoro::Task<> SocialStore::afterChange() {
    QCoro::Task<bool> reload = refreshOverview();
    co_await std::move(reload);
    QCoro::Task<> search = repeatSearch();
    co_await std::move(search);
}

// This method and the similar ones down to unblock() start the matching coroutine and return at
// once. Its bool result is not passed on; the outcome shows through the models, signals and
// toasts.
void SocialStore::sendRequest(const QString& userId) {
    core::fireAndForget(sendFriendRequest(userId), lcChat, "[app] sending a friend request");
}

void SocialStore::acceptRequest(const QString& friendshipId) {
    core::fireAndForget(acceptFriendRequest(friendshipId), lcChat,
                        "[app] accepting a friend request");
}

void SocialStore::rejectRequest(const QString& friendshipId) {
    core::fireAndForget(rejectFriendRequest(friendshipId), lcChat,
                        "[app] declining a friend request");
}

void SocialStore::cancelRequest(const QString& friendshipId) {
    core::fireAndForget(cancelFriendRequest(friendshipId), lcChat,
                        "[app] cancelling a friend request");
}

void SocialStore::removeFriendship(const QString& userId) {
    core::fireAndForget(removeFriendEntry(userId), lcChat, "[app] removing a friend");
}

void SocialStore::block(const QString& userId, const QString& name, BlockPlace place) {
    core::fireAndForget(setBlocked(userId, name, true, place), lcChat, "[app] blocking a user");
}

void SocialStore::unblock(const QString& userId, const QString& name, BlockPlace place) {
    core::fireAndForget(setBlocked(userId, name, false, place), lcChat, "[app] unblocking a user");
}

// The id is taken by value, so the coroutine has its own copy after the caller's string is gone.
// The other write flows do the same with their arguments.
QCoro::Task<bool> SocialStore::sendFriendRequest(QString userId) {
    if (!beginFlow(userId, QStringLiteral("send")))
        co_return false;
    const QPointer<SocialStore> self(this);
    // References to the services are taken before the await, so the toast can still be shown when
    // the store no longer exists. Both services must therefore outlive the flow.
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    QCoro::Task<bool> request = awaitWrite(m_services.api.friendsApi.sendRequest(userId),
                                           {toasts, localizer, "sending a friend request",
                                            QStringLiteral("social.friendRequestSendFailed")});
    const bool sent = co_await std::move(request);
    if (sent && self) {
        QCoro::Task<> after = afterChange();
        co_await std::move(after);
    }
    if (sent)
        toasts.success(localizer.translate(QStringLiteral("social.toast.friendRequestSent")));
    // The mark is cleared after the reload, so the person's row stays busy until the new
    // relationship has been fetched. A failed write skips the reload and comes straight here.
    if (self)
        endFlow(userId);
    co_return sent;
}

QCoro::Task<bool> SocialStore::acceptFriendRequest(QString friendshipId) {
    // Resolved before the write: after the reload the accepted request is no longer expected in
    // the lists, and its id would not lead to the person any more. The same key is needed for
    // friendEntry() and endFlow() below.
    const QString target = targetOfRequest(friendshipId);
    if (!beginFlow(target, QStringLiteral("accept")))
        co_return false;
    const QPointer<SocialStore> self(this);
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    QCoro::Task<bool> request = awaitWrite(m_services.api.friendsApi.acceptRequest(friendshipId),
                                           {toasts, localizer, "accepting a friend request",
                                            QStringLiteral("social.friendRequestAcceptFailed")});
    const bool accepted = co_await std::move(request);
    if (accepted && self) {
        QCoro::Task<> after = afterChange();
        co_await std::move(after);
        // The conversation opens with the friend as the reloaded list has
        // them.
        if (self) {
            // If the reload brought no entry for this person, for example because it failed,
            // friendAccepted is not sent, although the success toast still is.
            if (const core::FriendEntry* entry = friendEntry(target))
                emit friendAccepted(*entry);
        }
    }
    if (accepted)
        toasts.success(localizer.translate(QStringLiteral("social.toast.friendRequestAccepted")));
    if (self)
        endFlow(target);
    co_return accepted;
}

// Runs like acceptFriendRequest, but has no friend to announce and reports with an info toast.
QCoro::Task<bool> SocialStore::rejectFriendRequest(QString friendshipId) {
    const QString target = targetOfRequest(friendshipId);
    if (!beginFlow(target, QStringLiteral("reject")))
        co_return false;
    const QPointer<SocialStore> self(this);
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    QCoro::Task<bool> request = awaitWrite(m_services.api.friendsApi.rejectRequest(friendshipId),
                                           {toasts, localizer, "declining a friend request",
                                            QStringLiteral("social.friendRequestRejectFailed")});
    const bool rejected = co_await std::move(request);
    if (rejected && self) {
        QCoro::Task<> after = afterChange();
        co_await std::move(after);
    }
    if (rejected)
        toasts.info(localizer.translate(QStringLiteral("social.toast.friendRequestRejected")));
    if (self)
        endFlow(target);
    co_return rejected;
}

QCoro::Task<bool> SocialStore::cancelFriendRequest(QString friendshipId) {
    // The request may come from the search as well as from the overview; targetOfRequest covers
    // both, so either row is marked busy.
    const QString target = targetOfRequest(friendshipId);
    if (!beginFlow(target, QStringLiteral("cancel")))
        co_return false;
    const QPointer<SocialStore> self(this);
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    QCoro::Task<bool> request = awaitWrite(m_services.api.friendsApi.cancelRequest(friendshipId),
                                           {toasts, localizer, "cancelling a friend request",
                                            QStringLiteral("social.friendRequestCancelFailed")});
    const bool cancelled = co_await std::move(request);
    if (cancelled && self) {
        QCoro::Task<> after = afterChange();
        co_await std::move(after);
    }
    if (cancelled)
        toasts.info(localizer.translate(QStringLiteral("social.toast.friendRequestCancelled")));
    if (self)
        endFlow(target);
    co_return cancelled;
}

QCoro::Task<bool> SocialStore::removeFriendEntry(QString userId) {
    if (!beginFlow(userId, QStringLiteral("remove")))
        co_return false;
    const QPointer<SocialStore> self(this);
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    QCoro::Task<bool> request = awaitWrite(
        m_services.api.friendsApi.removeFriend(userId),
        {toasts, localizer, "removing a friend", QStringLiteral("social.friendRemoveFailed")});
    const bool removed = co_await std::move(request);
    if (removed && self) {
        // No repeated search is needed here. Applying the new overview rebuilds the search rows,
        // and withOverview turns a Friends result that is no longer listed into None.
        QCoro::Task<bool> reload = refreshOverview();
        co_await std::move(reload);
    }
    if (removed)
        toasts.info(localizer.translate(QStringLiteral("social.toast.friendRemoved")));
    if (self)
        endFlow(userId);
    co_return removed;
}

// One flow serves both directions: `blocked` chooses the call and the busy action, while `place`
// affects only the texts. `name` is used for the toast alone and plays no part in the request.
QCoro::Task<bool> SocialStore::setBlocked(QString userId, QString name, bool blocked,
                                          BlockPlace place) {
    if (!beginFlow(userId, blocked ? QStringLiteral("block") : QStringLiteral("unblock")))
        co_return false;
    const QPointer<SocialStore> self(this);
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    QString failureKey = blocked ? QStringLiteral("social.userBlockFailed")
                                 : QStringLiteral("social.userUnblockFailed");
    // Only unblocking from the settings has its own failure text; blocking there uses the general
    // one.
    if (!blocked && place == BlockPlace::Settings)
        failureKey = QStringLiteral("settings.toast.unblockFailed");
    core::FriendsApi& api = m_services.api.friendsApi;
    // The conditional evaluates one side only, so just the chosen request is created.
    QCoro::Task<> call = blocked ? api.blockUser(userId) : api.unblockUser(userId);
    QCoro::Task<bool> request =
        awaitWrite(std::move(call), {toasts, localizer, "changing a block", failureKey});
    const bool done = co_await std::move(request);
    if (done && self) {
        QCoro::Task<> after = afterChange();
        co_await std::move(after);
    }
    if (done) {
        const QVariantMap named{{QStringLiteral("name"), name}};
        QString text;
        switch (place) {
        case BlockPlace::Page:
            text = blocked ? localizer.translate(QStringLiteral("app.page.blocked"), named)
                           : localizer.translate(QStringLiteral("app.page.unblocked"), named);
            break;
        case BlockPlace::MessageAuthor:
            text =
                blocked
                    ? localizer.translate(QStringLiteral("moderation.toast.userBlocked"), named)
                    : localizer.translate(QStringLiteral("moderation.toast.userUnblocked"), named);
            break;
        case BlockPlace::Settings:
            // In the settings, blocking shares the page's text, while the unblock text is
            // translated without the name.
            text = blocked ? localizer.translate(QStringLiteral("app.page.blocked"), named)
                           : localizer.translate(QStringLiteral("settings.toast.unblockSuccess"));
            break;
        }
        toasts.success(text);
    }
    if (self)
        endFlow(userId);
    co_return done;
}

void SocialStore::toggleDirectMessagesFromNonFriends() {
    core::fireAndForget(switchDirectMessagesFromNonFriends(), lcChat,
                        "[app] changing who may message the user");
}

QCoro::Task<bool> SocialStore::switchDirectMessagesFromNonFriends() {
    // One change at a time: a second toggle during a save would invert a value that is about to
    // change. Without a user there is no setting to invert.
    if (m_privacySaving || !m_services.session.user())
        co_return false;
    const QPointer<SocialStore> self(this);
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    core::SessionStore& session = m_services.session;
    m_privacySaving = true;
    emit directMessagePrivacyChanged();
    core::ProfileUpdate update;
    update.allowDirectMessagesFromNonFriends = !allowDirectMessagesFromNonFriends();
    QCoro::Task<std::optional<core::SessionUser>> request =
        awaitAnswer(m_services.api.userApi.updateMe(update),
                    {toasts, localizer, "changing who may message the user",
                     QStringLiteral("settings.toast.directMessagesFailed"), false});
    const std::optional<core::SessionUser> answer = co_await std::move(request);
    if (answer) {
        // The session takes the value from the service's answer, not the one requested, and the
        // toast follows it too. The update carries this single field.
        const bool allowed = answer->allowDirectMessagesFromNonFriends;
        session.updateUser(
            QJsonObject{{QStringLiteral("allowDirectMessagesFromNonFriends"), allowed}});
        toasts.success(
            allowed ? localizer.translate(QStringLiteral("settings.toast.directMessagesEnabled"))
                    : localizer.translate(QStringLiteral("settings.toast.directMessagesDisabled")));
    }
    if (self) {
        // Cleared after the session update, so listeners of the signal read the new setting
        // together with the end of the save. This also runs after a failure, where the old setting
        // is still in force.
        m_privacySaving = false;
        emit directMessagePrivacyChanged();
    }
    co_return answer.has_value();
}

void SocialStore::showFriends() {
    QList<PersonRow> rows;
    for (const core::FriendEntry& entry : sortedFriends()) {
        PersonRow row;
        row.userId = entry.userId;
        row.username = entry.username;
        row.displayName = entry.displayName;
        row.avatarUrl = entry.avatarUrl;
        row.status = entry.status;
        // A missing time or conversation becomes an empty string in the row. In the same way
        // m_busy.value() gives an empty action for a person who is not busy.
        row.since = entry.friendsSince.value_or(QString());
        row.directConversationId = entry.directConversationId.value_or(QString());
        row.busyAction = m_busy.value(entry.userId);
        rows.append(std::move(row));
    }
    m_friendsModel->setRows(std::move(rows));
}

void SocialStore::showRequests() {
    for (const auto& [requests, model] :
         {std::pair(&m_overview.incomingRequests, m_incomingModel.get()),
          std::pair(&m_overview.outgoingRequests, m_outgoingModel.get())}) {
        QList<PersonRow> rows;
        for (const core::FriendRequest& request : *requests) {
            PersonRow row = requestRow(request);
            // Looked up by the person's id, not the request's, to match the key that
            // targetOfRequest() gives for a listed request.
            row.busyAction = m_busy.value(row.userId);
            rows.append(std::move(row));
        }
        model->setRows(std::move(rows));
    }
}

void SocialStore::showBlocked() {
    QList<PersonRow> rows;
    // Only the people the user blocked get rows; blockedByUsers is not shown in this model.
    for (const core::BlockedUserEntry& entry : m_overview.blockedUsers) {
        PersonRow row = personOf(entry);
        row.busyAction = m_busy.value(entry.userId);
        rows.append(std::move(row));
    }
    m_blockedModel->setRows(std::move(rows));
}

void SocialStore::showSearch() {
    QList<PersonRow> rows;
    for (const core::UserSearchResult& found : m_searchResults) {
        // The merge is done on a copy at each showing, so m_searchResults keeps what the search
        // said and later overviews can be applied afresh. Until an overview is loaded the result
        // is used as it came: an empty overview would turn every Friends result into None.
        const core::UserSearchResult result =
            m_overviewLoaded ? withOverview(found, m_overview) : found;
        PersonRow row;
        row.userId = result.userId;
        row.username = result.username;
        row.displayName = result.displayName;
        row.avatarUrl = result.avatarUrl;
        row.status = result.status;
        row.friendshipId = result.friendshipId.value_or(QString());
        // Null for a person who is not a friend. searchOfferFor accepts that, and the conversation
        // id then stays empty.
        const core::FriendEntry* entry = friendEntry(result.userId);
        if (entry)
            row.directConversationId = entry->directConversationId.value_or(QString());
        row.offer = searchOfferFor(result, entry);
        row.busyAction = m_busy.value(result.userId);
        rows.append(std::move(row));
    }
    m_searchModel->setRows(std::move(rows));
}

void SocialStore::showAll() {
    showFriends();
    showRequests();
    showBlocked();
    showSearch();
}

// Renews only how the models phrase presences and times, not their rows. The locale handler
// therefore calls showFriends() afterwards, as the order of friends also depends on the language.
void SocialStore::relabel() {
    core::Localizer& localizer = m_services.localizer;
    // The functions given to the models refer to the localizer, so it has to live as long as they
    // are in use.
    const auto label = [&localizer](PresenceStatus status) {
        return localizer.translate(presenceLabelKey(status));
    };
    const auto moment = [&localizer](const QString& time) {
        return panelMoment(time, localizer);
    };
    const QLocale language(core::localeTag(localizer.currentLocale()));
    for (PeopleModel* model : {m_friendsModel.get(), m_incomingModel.get(), m_outgoingModel.get(),
                               m_blockedModel.get(), m_searchModel.get()}) {
        model->setPresenceLabels(label);
        model->setTextLook(moment, language);
    }
}

void SocialStore::announceCounts() {
    // The order must stay the same between calls, because the list is compared position by
    // position with the previous one. A friend going from Offline to Idle changes the second count
    // and sends the signal; going from Idle to Dnd changes none.
    const QList<int> counts{friendCount(), onlineFriendCount(), incomingCount(), outgoingCount(),
                            blockedCount()};
    if (counts == m_counts)
        return;
    m_counts = counts;
    emit countsChanged();
}

} // namespace parlevo::chat
