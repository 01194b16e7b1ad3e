#pragma once

#include "client/chat/social/SocialRules.h"
#include "client/core/records/UserRecords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <memory>
#include <optional>

namespace parlevo::core {
class ApiCatalogue;
class Localizer;
class SessionStore;
class ToastStore;
template <typename T>
class SingleFlight;
} // namespace parlevo::core

namespace parlevo::chat {

class PeopleModel;

// The user's social graph as the service reports it — friends, requests both
// ways, whom the user blocked and who blocked the user — with the user
// search and the flows that change the graph. Every change is followed by a
// reload of the overview; the lists change only when the service answers.
//
// Lists for the view: friends (by presence, then name), incoming and
// outgoing requests and blocked users in the service's order, and the
// search results; each follows its state with row changes.
class SocialStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The social store belongs to the signed-in workspace.")
    Q_MOC_INCLUDE("client/chat/social/PeopleModel.h")
    Q_PROPERTY(parlevo::chat::PeopleModel* friends READ friendsModel CONSTANT)
    Q_PROPERTY(parlevo::chat::PeopleModel* incomingRequests READ incomingModel CONSTANT)
    Q_PROPERTY(parlevo::chat::PeopleModel* outgoingRequests READ outgoingModel CONSTANT)
    Q_PROPERTY(parlevo::chat::PeopleModel* blockedUsers READ blockedModel CONSTANT)
    Q_PROPERTY(parlevo::chat::PeopleModel* searchResults READ searchModel CONSTANT)
    Q_PROPERTY(bool overviewLoaded READ overviewLoaded NOTIFY overviewStateChanged)
    Q_PROPERTY(bool overviewLoading READ overviewLoading NOTIFY overviewStateChanged)
    Q_PROPERTY(int friendCount READ friendCount NOTIFY countsChanged)
    Q_PROPERTY(int onlineFriendCount READ onlineFriendCount NOTIFY countsChanged)
    Q_PROPERTY(int incomingCount READ incomingCount NOTIFY countsChanged)
    Q_PROPERTY(int outgoingCount READ outgoingCount NOTIFY countsChanged)
    Q_PROPERTY(int blockedCount READ blockedCount NOTIFY countsChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY searchChanged)
    Q_PROPERTY(bool searchLoading READ searchLoading NOTIFY searchChanged)
    Q_PROPERTY(bool searchTooShort READ searchTooShort NOTIFY searchChanged)
    Q_PROPERTY(bool allowDirectMessagesFromNonFriends READ allowDirectMessagesFromNonFriends NOTIFY
                   directMessagePrivacyChanged)
    Q_PROPERTY(bool directMessagePrivacySaving READ directMessagePrivacySaving NOTIFY
                   directMessagePrivacyChanged)

public:
    // Where a block or unblock was asked for: each place thanks in its own
    // words.
    enum class BlockPlace { Page, MessageAuthor, Settings };
    Q_ENUM(BlockPlace)

    struct Services {
        core::ApiCatalogue& api;
        core::SessionStore& session;
        core::Localizer& localizer;
        core::ToastStore& toasts;
    };

    struct Options {
        // Quiet time after the last keystroke before a search goes out.
        int searchDelayMs = kSearchDelayMs;
    };

    SocialStore(Services services, Options options, QObject* parent = nullptr);
    explicit SocialStore(Services services, QObject* parent = nullptr);
    ~SocialStore() override;

    PeopleModel* friendsModel() const { return m_friendsModel.get(); }
    PeopleModel* incomingModel() const { return m_incomingModel.get(); }
    PeopleModel* outgoingModel() const { return m_outgoingModel.get(); }
    PeopleModel* blockedModel() const { return m_blockedModel.get(); }
    PeopleModel* searchModel() const { return m_searchModel.get(); }

    // The five lists in the service's order.
    const core::FriendsOverview& overview() const { return m_overview; }
    // Friends in the order the list shows them.
    QList<core::FriendEntry> sortedFriends() const;
    const core::FriendEntry* friendEntry(const QString& userId) const;
    // Whether the user blocked the person.
    bool hasBlocked(const QString& userId) const;
    bool overviewLoaded() const { return m_overviewLoaded; }
    bool overviewLoading() const { return m_overviewLoading; }
    int friendCount() const { return static_cast<int>(m_overview.friends.size()); }
    int onlineFriendCount() const;
    int incomingCount() const { return static_cast<int>(m_overview.incomingRequests.size()); }
    // A request to the user that is still open.
    bool isIncomingRequest(const QString& friendshipId) const;
    int outgoingCount() const { return static_cast<int>(m_overview.outgoingRequests.size()); }
    int blockedCount() const { return static_cast<int>(m_overview.blockedUsers.size()); }

    QString searchText() const { return m_searchText; }
    QString searchQuery() const { return m_searchQuery; }
    bool searchLoading() const { return m_searchLoading; }
    bool searchTooShort() const { return m_searchQuery.isEmpty(); }
    const QList<core::UserSearchResult>& searchResults() const { return m_searchResults; }
    // The flow running for the person, or empty.
    QString busyAction(const QString& userId) const { return m_busy.value(userId); }

    bool allowDirectMessagesFromNonFriends() const;
    bool directMessagePrivacySaving() const { return m_privacySaving; }

    // Store actions.
    // Replaces the five lists; the overview counts as loaded.
    void applyOverview(core::FriendsOverview overview);
    void setOverviewLoading(bool loading);
    void updateFriendStatus(const QString& userId, PresenceStatus status);
    // The person's names and picture wherever the lists show them.
    void updateUserProfile(const core::ProfileChange& change);
    void removeFriend(const QString& userId);
    void setSearchResults(QList<core::UserSearchResult> results);
    // Empty box: no query, no results, nothing loading.
    void clearSearch();
    void reset();

    // The friends workspace's load: loading while it runs; a failure shows
    // empty lists.
    QCoro::Task<> loadOverview();
    // A reload that changes the lists only when it succeeds; overlapping
    // reloads run one after another and the last answer wins. False when it
    // failed.
    QCoro::Task<bool> refreshOverview();

    // The search box changed: below two characters the results clear at
    // once; otherwise the search goes out after a quiet moment, and a newer
    // text drops the answer of an older one.
    Q_INVOKABLE void setSearchText(const QString& text);
    // The current query again, at once (after a request changed where the
    // user stands with someone).
    QCoro::Task<> repeatSearch();

    // The request flows; one at a time per person. Each is told with one
    // toast.
    Q_INVOKABLE void sendRequest(const QString& userId);
    Q_INVOKABLE void acceptRequest(const QString& friendshipId);
    Q_INVOKABLE void rejectRequest(const QString& friendshipId);
    Q_INVOKABLE void cancelRequest(const QString& friendshipId);
    Q_INVOKABLE void removeFriendship(const QString& userId);
    Q_INVOKABLE void block(const QString& userId, const QString& name,
                           parlevo::chat::SocialStore::BlockPlace place = BlockPlace::Page);
    Q_INVOKABLE void unblock(const QString& userId, const QString& name,
                             parlevo::chat::SocialStore::BlockPlace place = BlockPlace::Page);
    // True when the request went through.
    QCoro::Task<bool> sendFriendRequest(QString userId);
    QCoro::Task<bool> acceptFriendRequest(QString friendshipId);
    QCoro::Task<bool> rejectFriendRequest(QString friendshipId);
    QCoro::Task<bool> cancelFriendRequest(QString friendshipId);
    QCoro::Task<bool> removeFriendEntry(QString userId);
    QCoro::Task<bool> setBlocked(QString userId, QString name, bool blocked, BlockPlace place);

    // The settings toggle: sends the opposite of the current value and
    // keeps what the service answers.
    Q_INVOKABLE void toggleDirectMessagesFromNonFriends();
    QCoro::Task<bool> switchDirectMessagesFromNonFriends();

signals:
    void overviewStateChanged();
    // Any of the five lists changed.
    void overviewChanged();
    void countsChanged();
    void searchChanged();
    void busyChanged(const QString& userId);
    void directMessagePrivacyChanged();
    // An accepted request: the direct conversation with the new friend
    // should open.
    void friendAccepted(const core::FriendEntry& entry);

private:
    // The user the request flow is about; the friendship id when unknown.
    QString targetOfRequest(const QString& friendshipId) const;
    bool beginFlow(const QString& target, const QString& action);
    void endFlow(const QString& target);
    // Reload, search again and thank: the common end of a successful flow.
    QCoro::Task<> afterChange();
    QCoro::Task<> runSearch(quint64 generation);
    void setSearchLoading(bool loading);
    void showFriends();
    void showRequests();
    void showBlocked();
    void showSearch();
    void showAll();
    void relabel();
    void announceCounts();

    Services m_services;
    Options m_options;
    std::unique_ptr<PeopleModel> m_friendsModel;
    std::unique_ptr<PeopleModel> m_incomingModel;
    std::unique_ptr<PeopleModel> m_outgoingModel;
    std::unique_ptr<PeopleModel> m_blockedModel;
    std::unique_ptr<PeopleModel> m_searchModel;
    std::unique_ptr<core::SingleFlight<bool>> m_refresh;

    core::FriendsOverview m_overview;
    bool m_overviewLoaded = false;
    bool m_overviewLoading = false;
    // The counts last announced: friends, online, incoming, outgoing, blocked.
    QList<int> m_counts;

    QString m_searchText;
    QString m_searchQuery;
    QList<core::UserSearchResult> m_searchResults;
    bool m_searchLoading = false;
    // Bumped by every change of the query, so that an older answer is
    // dropped.
    quint64 m_searchGeneration = 0;
    QTimer m_searchTimer;

    QHash<QString, QString> m_busy;
    bool m_privacySaving = false;
};

} // namespace parlevo::chat
