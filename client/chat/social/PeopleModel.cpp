/*
 * A list model of people, keyed by user id, that tells its views only what changed. setRows merges
 * a whole new list into the current one, while changeRow edits one person and moves the row to its
 * sorted place. Both rely on changedRoles to name the roles to refresh, so a role added to data()
 * needs an entry there as well. Labels and times come from functions set from outside, and setting
 * them refreshes the rows that are already there.
 */
#include "client/chat/social/PeopleModel.h"

#include "client/ui/DisplayText.h"

namespace parlevo::chat {

namespace {

// The roles of a row that differ between two versions of it.
QList<int> changedRoles(const PersonRow& old, const PersonRow& next) {
    using R = PeopleModel::Role;
    // Roles computed from the same field go together, as the three presence roles do. The user id
    // is not compared because it is the key that pairs the two versions.
    QList<int> roles;
    if (old.username != next.username)
        roles << R::UsernameRole;
    // The shown name is compared rather than the display name field, since it is built from both
    // fields and a new username can change it too.
    if (personName(old.displayName, old.username) != personName(next.displayName, next.username))
        roles << Qt::DisplayRole << R::NameRole << R::InitialRole;
    if (old.avatarUrl != next.avatarUrl)
        roles << R::AvatarUrlRole;
    if (old.status != next.status)
        roles << R::PresenceRole << R::PresenceLabelRole << R::PresenceColourRole;
    if (old.friendshipId != next.friendshipId)
        roles << R::FriendshipIdRole;
    if (old.since != next.since)
        roles << R::SinceRole << R::SinceTextRole;
    if (old.directConversationId != next.directConversationId)
        roles << R::DirectConversationIdRole;
    if (old.offer != next.offer)
        roles << R::OfferRole;
    if (old.busyAction != next.busyAction)
        roles << R::BusyActionRole;
    return roles;
}

PeopleModel::Offer offerOf(const std::optional<SearchOffer>& offer) {
    if (!offer)
        return PeopleModel::Offer::None;
    // Relies on Offer listing the SearchOffer values in the same order, one place later: value 0
    // becomes 1.
    return static_cast<PeopleModel::Offer>(static_cast<int>(*offer) + 1);
}

} // namespace

// Stops the build when a value is added before CancelRequest in only one of the two enumerations.
static_assert(static_cast<int>(PeopleModel::Offer::CancelRequest) ==
              static_cast<int>(SearchOffer::CancelRequest) + 1);

PeopleModel::PeopleModel(QObject* parent)
    : KeyedListModel(parent) {}

int PeopleModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row of this flat list, and rows have no children.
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
    // Taken before the merge, which changes m_rows in place. Swapping one person for another keeps
    // the size and so emits no countChanged.
    const qsizetype before = m_rows.size();
    mergeRows(
        m_rows, std::move(rows), [](const PersonRow& row) { return row.userId; }, changedRoles);
    if (m_rows.size() != before)
        emit countChanged();
}

// Works on a copy, so a false result leaves the model untouched. The rows must already be sorted
// by `order`, which returns a negative number when its first argument goes first, a positive one
// when it goes after, and 0 when the two cannot be ranked. False means an unknown user or such a
// tie.
bool PeopleModel::changeRow(const QString& userId, const std::function<void(PersonRow&)>& change,
                            const std::function<int(const PersonRow&, const PersonRow&)>& order) {
    const int from = rowOf(userId);
    if (from < 0)
        return false;
    PersonRow updated = m_rows.at(from);
    change(updated);
    // Where it goes among the other rows, which keep their order.
    const auto other = [&](int at) -> const PersonRow& {
        // Skips the row being changed: with from = 2, places 0, 1, 2, 3 stand for rows 0, 1, 3, 4.
        return m_rows.at(at < from ? at : at + 1);
    };
    const int others = rowCount() - 1;
    int low = 0;
    int high = others;
    while (low < high) {
        const int middle = (low + high) / 2;
        const int side = order(updated, other(middle));
        if (side == 0)
            return false;
        if (side < 0)
            high = middle;
        else
            low = middle + 1;
    }
    const int to = low;
    if ((to > 0 && order(updated, other(to - 1)) == 0) ||
        (to < others && order(updated, other(to)) == 0))
        return false;
    if (to != from) {
        // Qt expects the row in front of which the moved one lands, counted before the move, so
        // moving down adds one: from 1 to 3 passes 4, from 3 to 1 passes 1. QList::move takes the
        // final index instead. A move onto its own place is not allowed, hence the test above.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        m_rows.move(from, to);
        endMoveRows();
    }
    // The row at `to` still holds the old version here, so the comparison has to come before it is
    // overwritten.
    const QList<int> roles = changedRoles(m_rows.at(to), updated);
    m_rows[to] = std::move(updated);
    // An empty role list in dataChanged tells views that every role may have changed, so an
    // unchanged row emits nothing.
    if (!roles.isEmpty())
        emit dataChanged(index(to), index(to), roles);
    return true;
}

void PeopleModel::setPresenceLabels(std::function<QString(PresenceStatus)> label) {
    m_presenceLabel = std::move(label);
    // An empty model has no valid first and last index to name in the signal.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(rowCount() - 1), {PresenceLabelRole});
}

void PeopleModel::setTextLook(std::function<QString(const QString&)> moment,
                              const QLocale& language) {
    m_moment = std::move(moment);
    m_language = language;
    // The initial depends on the language and the time text on the moment function, so only these
    // two are refreshed.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(rowCount() - 1), {InitialRole, SinceTextRole});
}

QVariant PeopleModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes that are invalid, out of range or from another model before the row is used
    // to reach into m_rows.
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
        // Until a label function is set, the catalogue key itself is returned.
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
    case InitialRole:
        return ui::initialOf(personName(row.displayName, row.username), m_language);
    case SinceTextRole:
        // Both a time and a function to format it are needed; without either the text is empty.
        return row.since.isEmpty() || !m_moment ? QString() : m_moment(row.since);
    default:
        return {};
    }
}

QHash<int, QByteArray> PeopleModel::roleNames() const {
    // This replaces Qt's default names, so Qt::DisplayRole has none here; QML reads the same value
    // as `name`.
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
            {BusyActionRole, "busyAction"},
            {InitialRole, "initial"},
            {SinceTextRole, "sinceText"}};
}

} // namespace parlevo::chat
