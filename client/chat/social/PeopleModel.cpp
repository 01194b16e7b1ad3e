#include "client/chat/social/PeopleModel.h"

namespace parlevo::chat {

namespace {

PeopleModel::Offer offerOf(const std::optional<SearchOffer>& offer) {
    if (!offer)
        return PeopleModel::Offer::None;
    return static_cast<PeopleModel::Offer>(static_cast<int>(*offer) + 1);
}

} // namespace

static_assert(static_cast<int>(PeopleModel::Offer::CancelRequest) ==
              static_cast<int>(SearchOffer::CancelRequest) + 1);

PeopleModel::PeopleModel(QObject* parent)
    : KeyedListModel(parent) {}

int PeopleModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PeopleModel::rowOf(const QString& userId) const {
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).userId == userId)
            return static_cast<int>(row);
    }
    return -1;
}

void PeopleModel::setRows(QList<PersonRow> rows) {
    const qsizetype before = m_rows.size();
    mergeRows(
        m_rows, std::move(rows), [](const PersonRow& row) { return row.userId; },
        [](const PersonRow& old, const PersonRow& next) {
            QList<int> roles;
            if (old.username != next.username)
                roles << UsernameRole;
            if (personName(old.displayName, old.username) !=
                personName(next.displayName, next.username))
                roles << Qt::DisplayRole << NameRole;
            if (old.avatarUrl != next.avatarUrl)
                roles << AvatarUrlRole;
            if (old.status != next.status)
                roles << PresenceRole << PresenceLabelRole << PresenceColourRole;
            if (old.friendshipId != next.friendshipId)
                roles << FriendshipIdRole;
            if (old.since != next.since)
                roles << SinceRole;
            if (old.directConversationId != next.directConversationId)
                roles << DirectConversationIdRole;
            if (old.offer != next.offer)
                roles << OfferRole;
            if (old.busyAction != next.busyAction)
                roles << BusyActionRole;
            return roles;
        });
    if (m_rows.size() != before)
        emit countChanged();
}

void PeopleModel::setPresenceLabels(std::function<QString(PresenceStatus)> label) {
    m_presenceLabel = std::move(label);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(rowCount() - 1), {PresenceLabelRole});
}

QVariant PeopleModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PersonRow& row = m_rows.at(index.row());
    switch (role) {
    case UserIdRole:
        return row.userId;
    case UsernameRole:
        return row.username;
    case Qt::DisplayRole:
    case NameRole:
        return personName(row.displayName, row.username);
    case AvatarUrlRole:
        return row.avatarUrl.value_or(QString());
    case PresenceRole:
        return static_cast<int>(row.status);
    case PresenceLabelRole:
        return m_presenceLabel ? m_presenceLabel(row.status) : presenceLabelKey(row.status);
    case PresenceColourRole:
        return presenceColour(row.status);
    case FriendshipIdRole:
        return row.friendshipId;
    case SinceRole:
        return row.since;
    case DirectConversationIdRole:
        return row.directConversationId;
    case OfferRole:
        return static_cast<int>(offerOf(row.offer));
    case BusyActionRole:
        return row.busyAction;
    default:
        return {};
    }
}

QHash<int, QByteArray> PeopleModel::roleNames() const {
    return {{UserIdRole, "userId"},
            {UsernameRole, "username"},
            {NameRole, "name"},
            {AvatarUrlRole, "avatarUrl"},
            {PresenceRole, "presence"},
            {PresenceLabelRole, "presenceLabel"},
            {PresenceColourRole, "presenceColour"},
            {FriendshipIdRole, "friendshipId"},
            {SinceRole, "since"},
            {DirectConversationIdRole, "directConversationId"},
            {OfferRole, "offer"},
            {BusyActionRole, "busyAction"}};
}

} // namespace parlevo::chat
