#include "client/chat/conversations/ConversationStore.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/NavigationStore.h"
#include "client/chat/RequestFeedback.h"
#include "client/chat/ServerStore.h"
#include "client/chat/conversations/InboxFilter.h"
#include "client/chat/messageactions/PanelTexts.h"
#include "client/chat/social/SocialStore.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ApiCatalogue.h"
#include "client/core/api/ApiError.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/i18n/UiLocale.h"
#include "client/core/session/SessionStore.h"
#include "client/ui/DisplayText.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace parlevo::chat {

namespace {

constexpr qsizetype kGroupNameLength = 64;

QString activityText(const ConversationSummary& conversation) {
    return conversation.lastMessageAt.value_or(conversation.updatedAt);
}

// The roles of a row that differ between two versions of its summary.
QList<int> changedRoles(const ConversationSummary& old, const ConversationSummary& next) {
    QList<int> roles;
    if (old.type != next.type)
        roles << ConversationStore::IsGroupRole;
    if (old.name != next.name || old.members != next.members || old.type != next.type)
        roles << Qt::DisplayRole << ConversationStore::TitleRole
              << ConversationStore::AvatarTextRole << ConversationStore::AvatarUrlRole
              << ConversationStore::MemberCountRole;
    if (activityText(old) != activityText(next))
        roles << ConversationStore::ActivityAtRole << ConversationStore::ActivityTextRole;
    if (old.lastMessage != next.lastMessage)
        roles << ConversationStore::PreviewRole;
    return roles;
}

} // namespace

ConversationStore::ConversationStore(Services services, QObject* parent)
    : KeyedListModel(parent)
    , m_services(services) {
    connect(&m_services.navigation, &NavigationStore::selectedConversationIdChanged, this,
            &ConversationStore::applySelection);
    const auto relabel = [this] {
        if (!m_rows.isEmpty())
            emit dataChanged(
                index(0), index(rowCount() - 1),
                {Qt::DisplayRole, TitleRole, AvatarTextRole, AvatarUrlRole, ActivityTextRole});
    };
    connect(&m_services.localizer, &core::Localizer::localeChanged, this, relabel);
    connect(&m_services.session, &core::SessionStore::userChanged, this, relabel);
    m_inbox = std::make_unique<InboxFilter>(*this, m_services.localizer);
}

ConversationStore::~ConversationStore() {
    // The filter goes first: it watches the rows.
    m_inbox.reset();
}

QString ConversationStore::signedInUserId() const {
    const std::optional<core::SessionUser>& user = m_services.session.user();
    return user ? user->id : QString();
}

int ConversationStore::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ConversationStore::rowOf(const QString& id) const {
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).id == id)
            return static_cast<int>(row);
    }
    return -1;
}

const ConversationSummary* ConversationStore::conversation(const QString& id) const {
    const int row = rowOf(id);
    return row < 0 ? nullptr : &m_rows.at(row);
}

std::optional<QString> ConversationStore::directConversationWith(const QString& userId) const {
    for (const ConversationSummary& conversation : m_rows) {
        if (isGroup(conversation))
            continue;
        for (const ConversationMember& member : conversation.members) {
            if (member.userId == userId)
                return conversation.id;
        }
    }
    return std::nullopt;
}

QString ConversationStore::selectedConversationId() const {
    return m_services.navigation.selectedConversationId();
}

QString ConversationStore::shownConversationId() const {
    const QString selected = selectedConversationId();
    if (!selected.isEmpty())
        return selected;
    return m_draftContact ? m_draftContact->directConversationId.value_or(QString()) : QString();
}

QVariantMap ConversationStore::draftContactMap() const {
    if (!m_draftContact)
        return {};
    const DirectContact& contact = *m_draftContact;
    return {{QStringLiteral("userId"), contact.userId},
            {QStringLiteral("username"), contact.username},
            {QStringLiteral("name"), personName(contact.displayName, contact.username)},
            {QStringLiteral("initial"),
             ui::initialOf(personName(contact.displayName, contact.username),
                           QLocale(core::localeTag(m_services.localizer.currentLocale())))},
            {QStringLiteral("avatarUrl"), contact.avatarUrl.value_or(QString())},
            {QStringLiteral("presence"), static_cast<int>(contact.status)},
            {QStringLiteral("isFriend"), contact.isFriend},
            {QStringLiteral("sharedServerLabel"), contact.sharedServerLabel}};
}

QString ConversationStore::title(const ConversationSummary* conversation, TitlePlace place) const {
    const ConversationTitle title = conversationTitle(
        conversation, m_draftContact ? &*m_draftContact : nullptr, signedInUserId(), place);
    return title.fallbackKey.isEmpty() ? title.text
                                       : m_services.localizer.translate(title.fallbackKey);
}

DirectContact ConversationStore::contactFor(const QString& userId) const {
    const SocialStore& social = m_services.social;
    DirectContact contact;
    if (const core::FriendEntry* entry = social.friendEntry(userId)) {
        contact = contactOf(*entry);
    } else {
        contact.userId = userId;
        const auto take = [&contact](const auto& person) {
            contact.username = person.username;
            contact.displayName = person.displayName;
            contact.avatarUrl = person.avatarUrl;
            contact.status = person.status;
        };
        bool found = false;
        for (const core::UserSearchResult& result : social.searchResults()) {
            if (!found && result.userId == userId) {
                take(result);
                found = true;
            }
        }
        const core::FriendsOverview& overview = social.overview();
        for (const QList<core::FriendRequest>* requests :
             {&overview.incomingRequests, &overview.outgoingRequests}) {
            for (const core::FriendRequest& request : *requests) {
                if (!found && request.user.userId == userId) {
                    take(request.user);
                    found = true;
                }
            }
        }
        for (const ConversationSummary& conversation : m_rows) {
            for (const ConversationMember& member : conversation.members) {
                if (!found && member.userId == userId) {
                    take(member);
                    found = true;
                }
            }
        }
        contact.directConversationId = directConversationWith(userId);
    }
    core::Localizer& localizer = m_services.localizer;
    addSharedServers(contact, m_services.servers, [&localizer](const QString& a, const QString& b) {
        return localizer.compareText(a, b);
    });
    return contact;
}

QVariant ConversationStore::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ConversationSummary& conversation = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return conversation.id;
    case IsGroupRole:
        return isGroup(conversation);
    case Qt::DisplayRole:
    case TitleRole:
        return title(&conversation, TitlePlace::Inbox);
    case AvatarTextRole: {
        if (isGroup(conversation))
            return QStringLiteral("GR");
        const QLocale language(core::localeTag(m_services.localizer.currentLocale()));
        return ui::initialOf(title(&conversation, TitlePlace::Inbox), language);
    }
    case AvatarUrlRole: {
        const ConversationMember* other =
            isGroup(conversation) ? nullptr : otherMember(conversation, signedInUserId());
        return other ? other->avatarUrl.value_or(QString()) : QString();
    }
    case ActivityAtRole:
        return activityText(conversation);
    case ActivityTextRole:
        return panelMoment(activityText(conversation), m_services.localizer);
    case PreviewRole:
        return conversation.lastMessage ? lastMessagePreview(*conversation.lastMessage) : QString();
    case UnreadCountRole:
        return unreadCount(conversation.id);
    case MemberCountRole:
        return static_cast<int>(conversation.members.size());
    case SelectedRole:
        return !conversation.id.isEmpty() && conversation.id == selectedConversationId();
    default:
        return {};
    }
}

QHash<int, QByteArray> ConversationStore::roleNames() const {
    return {{IdRole, "conversationId"},
            {IsGroupRole, "isGroup"},
            {TitleRole, "title"},
            {AvatarTextRole, "avatarText"},
            {AvatarUrlRole, "avatarUrl"},
            {ActivityAtRole, "activityAt"},
            {ActivityTextRole, "activityText"},
            {PreviewRole, "preview"},
            {UnreadCountRole, "unreadCount"},
            {MemberCountRole, "memberCount"},
            {SelectedRole, "selected"}};
}

void ConversationStore::show(QList<ConversationSummary> conversations) {
    sortInbox(conversations);
    const qsizetype before = m_rows.size();
    mergeRows(
        m_rows, std::move(conversations),
        [](const ConversationSummary& conversation) { return conversation.id; }, changedRoles);
    if (m_rows.size() != before)
        emit countChanged();
    emit conversationsChanged();
    applySelection();
}

void ConversationStore::announceRow(const QString& id, const QList<int>& roles) {
    const int row = rowOf(id);
    if (row >= 0)
        emit dataChanged(index(row), index(row), roles);
}

void ConversationStore::setConversationSummaries(QList<ConversationSummary> conversations) {
    show(std::move(conversations));
}

void ConversationStore::upsertConversationSummary(ConversationSummary conversation) {
    QList<ConversationSummary> next = m_rows;
    const int row = rowOf(conversation.id);
    if (row >= 0)
        next[row] = std::move(conversation);
    else
        next.append(std::move(conversation));
    show(std::move(next));
}

void ConversationStore::removeConversation(const QString& id) {
    if (rowOf(id) < 0)
        return;
    QList<ConversationSummary> next = m_rows;
    next.removeIf([&id](const ConversationSummary& conversation) { return conversation.id == id; });
    show(std::move(next));
}

void ConversationStore::updateUserProfile(const core::ProfileChange& change) {
    QList<ConversationSummary> next = m_rows;
    bool changed = false;
    for (ConversationSummary& conversation : next) {
        for (ConversationMember& member : conversation.members) {
            if (member.userId != change.userId)
                continue;
            member.displayName = change.displayName;
            member.avatarUrl = change.avatarUrl;
            if (change.username)
                member.username = *change.username;
            changed = true;
        }
        if (conversation.lastMessage && conversation.lastMessage->authorId == change.userId) {
            conversation.lastMessage->authorDisplayName = change.displayName;
            conversation.lastMessage->authorAvatarUrl = change.avatarUrl;
            if (change.username)
                conversation.lastMessage->authorUsername = *change.username;
            changed = true;
        }
    }
    if (changed)
        show(std::move(next));
    if (m_draftContact && m_draftContact->userId == change.userId) {
        m_draftContact->displayName = change.displayName;
        m_draftContact->avatarUrl = change.avatarUrl;
        if (change.username)
            m_draftContact->username = *change.username;
        emit draftContactChanged();
    }
}

void ConversationStore::setActiveConversation(const std::optional<QString>& id) {
    if (m_activeConversationId == id)
        return;
    m_activeConversationId = id;
    emit activeConversationChanged();
}

void ConversationStore::selectConversation(const QString& id) {
    // The draft ends before the selection is announced, so that nobody sees
    // neither of them.
    const bool hadDraft = m_draftContact.has_value();
    m_draftContact.reset();
    m_services.navigation.setSelectedConversationId(id);
    applySelection();
    if (hadDraft)
        emit draftContactChanged();
}

void ConversationStore::setDraftContact(std::optional<DirectContact> contact) {
    if (contact && contact->directConversationId) {
        selectConversation(*contact->directConversationId);
        return;
    }
    const bool changed = m_draftContact != contact;
    m_draftContact = std::move(contact);
    if (m_draftContact)
        m_services.navigation.setSelectedConversationId({});
    if (changed)
        emit draftContactChanged();
    applySelection();
}

void ConversationStore::applySelection() {
    const QString selected = selectedConversationId();
    const QString next = homeSelection(m_rows, selected, m_draftContact);
    if (next != selected) {
        // Re-enters through the navigation's signal with the settled value.
        m_services.navigation.setSelectedConversationId(next);
        return;
    }
    if (selected == m_shownSelection)
        return;
    const QString before = std::exchange(m_shownSelection, selected);
    announceRow(before, {SelectedRole});
    announceRow(selected, {SelectedRole});
    emit selectionChanged();
}

void ConversationStore::setUnreadSource(UnreadSource source) {
    m_unreadSource = std::move(source);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(rowCount() - 1), {UnreadCountRole});
    for (const ConversationSummary& conversation : m_rows)
        emit unreadChanged(conversation.id);
}

void ConversationStore::unreadCountChanged(const QString& conversationId) {
    announceRow(conversationId, {UnreadCountRole});
    emit unreadChanged(conversationId);
}

void ConversationStore::clearUnread(const QString& conversationId) {
    if (m_unreadSource.markRead)
        m_unreadSource.markRead(conversationId);
}

void ConversationStore::reset() {
    m_inbox->reset();
    m_draftContact.reset();
    setActiveConversation(std::nullopt);
    show({});
    emit draftContactChanged();
    if (std::exchange(m_loaded, false))
        emit loadedChanged();
}

QCoro::Task<> ConversationStore::loadList() {
    const QPointer<ConversationStore> self(this);
    QList<ConversationSummary> conversations;
    try {
        QCoro::Task<QList<ConversationSummary>> request = m_services.api.conversationApi.getAll();
        conversations = co_await std::move(request);
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] loading the conversations failed:" << error.code;
    } catch (const core::SessionEnded&) {
        co_return;
    }
    if (!self)
        co_return;
    setConversationSummaries(std::move(conversations));
    if (!std::exchange(m_loaded, true))
        emit loadedChanged();
}

QCoro::Task<> ConversationStore::refreshSummary(QString conversationId) {
    const QPointer<ConversationStore> self(this);
    QCoro::Task<core::ConversationLookup> request =
        m_services.api.conversationApi.lookUpInBackground(conversationId);
    core::ConversationLookup lookup = co_await std::move(request);
    if (!self)
        co_return;
    // The service's list decides what is shown: a conversation it no
    // longer shows the user (left, removed) leaves the inbox.
    if (lookup.summary)
        upsertConversationSummary(std::move(*lookup.summary));
    else if (lookup.gone)
        removeConversation(conversationId);
}

void ConversationStore::showFriendsWorkspace() {
    m_services.navigation.setActiveWorkspace(NavigationStore::kFriends);
}

void ConversationStore::openDirectMessage(const DirectContact& person) {
    showFriendsWorkspace();
    std::optional<QString> id;
    if (const core::FriendEntry* entry = m_services.social.friendEntry(person.userId))
        id = entry->directConversationId;
    if (!id)
        id = person.directConversationId;
    if (!id)
        id = directConversationWith(person.userId);
    if (id) {
        selectConversation(*id);
        return;
    }
    DirectContact contact = person;
    core::Localizer& localizer = m_services.localizer;
    addSharedServers(contact, m_services.servers, [&localizer](const QString& a, const QString& b) {
        return localizer.compareText(a, b);
    });
    setDraftContact(std::move(contact));
}

void ConversationStore::openDirectMessageWith(const QString& userId) {
    if (!userId.isEmpty())
        openDirectMessage(contactFor(userId));
}

QCoro::Task<std::optional<ConversationSummary>> ConversationStore::startDraftConversation() {
    if (!m_draftContact)
        co_return std::nullopt;
    const QPointer<ConversationStore> self(this);
    QCoro::Task<ConversationSummary> request =
        m_services.api.conversationApi.createDirectConversation(m_draftContact->userId);
    ConversationSummary conversation = co_await std::move(request);
    if (!self)
        co_return std::nullopt;
    upsertConversationSummary(conversation);
    selectConversation(conversation.id);
    core::fireAndForget(m_services.social.refreshOverview(), lcChat,
                        "[app] reloading the friends overview");
    co_return conversation;
}

QCoro::Task<std::optional<QString>>
ConversationStore::messagePerson(DirectContact person, std::optional<QString> knownId) {
    const QPointer<ConversationStore> self(this);
    std::optional<QString> id = std::move(knownId);
    if (!id) {
        if (const core::FriendEntry* entry = m_services.social.friendEntry(person.userId))
            id = entry->directConversationId;
    }
    if (!id)
        id = directConversationWith(person.userId);
    if (!id) {
        QCoro::Task<std::optional<ConversationSummary>> request =
            awaitAnswer(m_services.api.conversationApi.createDirectConversation(person.userId),
                        {m_services.toasts, m_services.localizer, "opening a direct conversation",
                         QStringLiteral("social.directMessageOpenFailed")});
        std::optional<ConversationSummary> created = co_await std::move(request);
        if (!self || !created)
            co_return std::nullopt;
        id = created->id;
        upsertConversationSummary(std::move(*created));
    }
    showFriendsWorkspace();
    selectConversation(*id);
    co_return id;
}

template <typename Result>
void ConversationStore::runGroupEdit(QCoro::Task<Result> edit, const char* what) {
    const auto watch = [](QPointer<ConversationStore> self,
                          QCoro::Task<Result> running) -> QCoro::Task<> {
        const Result result = co_await std::move(running);
        if (self)
            self->endGroupEdit(static_cast<bool>(result));
    };
    if (++m_groupEdits == 1)
        emit groupEditingChanged();
    core::fireAndForget(watch(this, std::move(edit)), lcChat, what);
}

void ConversationStore::endGroupEdit(bool succeeded) {
    if (--m_groupEdits == 0)
        emit groupEditingChanged();
    emit groupEditFinished(succeeded);
}

void ConversationStore::createGroup(const QStringList& userIds, const QString& name) {
    runGroupEdit(createGroupConversation(userIds, name), "[app] creating a group");
}

void ConversationStore::addMembers(const QString& conversationId, const QStringList& userIds,
                                   const QString& name) {
    runGroupEdit(addPeople(conversationId, userIds, name), "[app] adding people to a conversation");
}

void ConversationStore::rename(const QString& conversationId, const QString& name) {
    runGroupEdit(renameGroup(conversationId, name), "[app] renaming a group");
}

void ConversationStore::removeMember(const QString& conversationId, const QString& userId) {
    core::fireAndForget(removeGroupMember(conversationId, userId), lcChat,
                        "[app] removing someone from a group");
}

void ConversationStore::leave(const QString& conversationId) {
    core::fireAndForget(leaveGroup(conversationId), lcChat, "[app] leaving a group");
}

QCoro::Task<std::optional<QString>> ConversationStore::createGroupConversation(QStringList userIds,
                                                                               QString name) {
    if (userIds.isEmpty())
        co_return std::nullopt;
    const QPointer<ConversationStore> self(this);
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    QCoro::Task<std::optional<ConversationSummary>> request = awaitAnswer(
        m_services.api.conversationApi.createGroupConversation(
            {userIds, name.trimmed().left(kGroupNameLength)}),
        {toasts, localizer, "creating a group", QStringLiteral("social.groupCreateFailed")});
    std::optional<ConversationSummary> group = co_await std::move(request);
    if (!group)
        co_return std::nullopt;
    const QString id = group->id;
    if (self) {
        upsertConversationSummary(std::move(*group));
        showFriendsWorkspace();
        selectConversation(id);
        emit conversationOpened(id);
    }
    toasts.success(localizer.translate(QStringLiteral("app.page.groupCreated")));
    co_return id;
}

QCoro::Task<std::optional<QString>>
ConversationStore::addPeople(QString conversationId, QStringList userIds, QString name) {
    const ConversationSummary* before = conversation(conversationId);
    if (!before || userIds.isEmpty())
        co_return std::nullopt;
    const bool wasDirect = !isGroup(*before);
    const QPointer<ConversationStore> self(this);
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    QCoro::Task<std::optional<ConversationSummary>> request =
        awaitAnswer(m_services.api.conversationApi.addMembers(
                        conversationId, {userIds, name.trimmed().left(kGroupNameLength)}),
                    {toasts, localizer, "adding people to a conversation",
                     QStringLiteral("social.addMembersFailed")});
    std::optional<ConversationSummary> result = co_await std::move(request);
    if (!result)
        co_return std::nullopt;
    // A direct conversation stays as it was; the answer is the new group.
    const QString id = result->id;
    if (self) {
        upsertConversationSummary(std::move(*result));
        selectConversation(id);
        emit conversationOpened(id);
    }
    toasts.success(
        wasDirect
            ? localizer.translate(QStringLiteral("social.conversationCenter.directUpgradedToGroup"))
            : localizer.translate(QStringLiteral("social.conversationCenter.membersAdded")));
    co_return id;
}

QCoro::Task<bool> ConversationStore::renameGroup(QString conversationId, QString name) {
    const QString trimmed = name.trimmed().left(kGroupNameLength);
    if (trimmed.isEmpty())
        co_return false;
    const QPointer<ConversationStore> self(this);
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    QCoro::Task<std::optional<ConversationSummary>> request = awaitAnswer(
        m_services.api.conversationApi.updateConversation(conversationId, trimmed),
        {toasts, localizer, "renaming a group", QStringLiteral("social.groupRenameFailed")});
    std::optional<ConversationSummary> renamed = co_await std::move(request);
    if (!renamed)
        co_return false;
    if (self) {
        upsertConversationSummary(std::move(*renamed));
        emit conversationOpened(conversationId);
    }
    toasts.success(localizer.translate(QStringLiteral("social.conversationCenter.groupRenamed")));
    co_return true;
}

QCoro::Task<bool> ConversationStore::removeGroupMember(QString conversationId, QString userId) {
    const QPointer<ConversationStore> self(this);
    QCoro::Task<bool> request =
        awaitWrite(m_services.api.conversationApi.removeMember(conversationId, userId),
                   {m_services.toasts, m_services.localizer, "removing someone from a group",
                    QStringLiteral("errors.common.unexpected")});
    const bool removed = co_await std::move(request);
    if (removed && self) {
        QCoro::Task<> refresh = refreshSummary(conversationId);
        co_await std::move(refresh);
    }
    co_return removed;
}

QCoro::Task<bool> ConversationStore::leaveGroup(QString conversationId) {
    const QPointer<ConversationStore> self(this);
    QCoro::Task<bool> request =
        awaitWrite(m_services.api.conversationApi.leave(conversationId),
                   {m_services.toasts, m_services.localizer, "leaving a group",
                    QStringLiteral("errors.common.unexpected")});
    const bool left = co_await std::move(request);
    if (left && self)
        removeConversation(conversationId);
    co_return left;
}

QVariantList ConversationStore::pickableFriends(const QString& conversationId) const {
    core::Localizer& localizer = m_services.localizer;
    const QList<core::FriendEntry> friends = chat::pickableFriends(
        conversationId.isEmpty() ? nullptr : conversation(conversationId),
        m_services.social.overview().friends,
        [&localizer](const QString& a, const QString& b) { return localizer.compareText(a, b); });
    const QLocale language(core::localeTag(localizer.currentLocale()));
    QVariantList items;
    for (const core::FriendEntry& entry : friends) {
        items.append(
            QVariantMap{{QStringLiteral("userId"), entry.userId},
                        {QStringLiteral("name"), personName(entry.displayName, entry.username)},
                        {QStringLiteral("username"), entry.username},
                        {QStringLiteral("initial"),
                         ui::initialOf(personName(entry.displayName, entry.username), language)},
                        {QStringLiteral("avatarUrl"), entry.avatarUrl.value_or(QString())},
                        {QStringLiteral("presence"), static_cast<int>(entry.status)},
                        {QStringLiteral("presenceColour"), presenceColour(entry.status)}});
    }
    return items;
}

} // namespace parlevo::chat
