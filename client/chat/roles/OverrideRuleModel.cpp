/*
 * Presents a list of permission rules to views as a flat model with one row per rule. Only the
 * rule, its title and its removable flag are stored; data() derives the target id, subtitle key
 * and pill states from the rule at each request, so they cannot fall out of step with it. Changes
 * go through reset, append, replace and remove, which pair each edit with the notification views
 * rely on.
 */
#include "client/chat/roles/OverrideRuleModel.h"

#include "client/chat/roles/OverrideRules.h"
#include "client/core/permissions/PermissionNames.h"

namespace parlevo::chat {

namespace {

// An everyone rule, or one whose id is not set, gives an empty string.
QString targetId(const core::PermissionOverride& rule) {
    switch (rule.targetType) {
    case OverrideTarget::Role:
        return rule.targetRoleId.value_or(QString());
    case OverrideTarget::Member:
        return rule.targetUserId.value_or(QString());
    case OverrideTarget::Everyone:
        break;
    }
    return {};
}

QString subtitleKey(OverrideTarget type) {
    switch (type) {
    case OverrideTarget::Role:
        return QStringLiteral("channelSidebar.permissions.roleRule");
    case OverrideTarget::Member:
        return QStringLiteral("channelSidebar.permissions.memberRule");
    case OverrideTarget::Everyone:
        break;
    }
    return QStringLiteral("channelSidebar.permissions.baseAccess");
}

// An entry is matched to its permission by position alone, so the order must stay that of the
// catalogue. For example, [0, 2, 1] means the first is unset, the second denied and the third
// allowed.
QList<int> pillStates(const core::PermissionOverride& rule) {
    QList<int> states;
    for (const core::Permission permission : core::permissionCatalogue())
        states.append(
            static_cast<int>(pillState(rule, core::permissionName(permission).toString())));
    return states;
}

} // namespace

int OverrideRuleModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent reports none.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant OverrideRuleModel::data(const QModelIndex& index, int role) const {
    // Turns away indexes that are invalid, out of range or from another model before the row is
    // read.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case TargetTypeRole:
        return static_cast<int>(row.rule.targetType);
    case TargetIdRole:
        return targetId(row.rule);
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case SubtitleKeyRole:
        return subtitleKey(row.rule.targetType);
    case PillStatesRole:
        return QVariant::fromValue(pillStates(row.rule));
    case RemovableRole:
        return row.removable;
    default:
        return {};
    }
}

QHash<int, QByteArray> OverrideRuleModel::roleNames() const {
    return {{TargetTypeRole, "targetType"}, {TargetIdRole, "targetId"},
            {TitleRole, "title"},           {SubtitleKeyRole, "subtitleKey"},
            {PillStatesRole, "pillStates"}, {RemovableRole, "removable"}};
}

QList<core::PermissionOverride> OverrideRuleModel::rules() const {
    QList<core::PermissionOverride> rules;
    rules.reserve(m_rows.size());
    for (const Row& row : m_rows)
        rules.append(row.rule);
    return rules;
}

void OverrideRuleModel::reset(QList<Row> rows) {
    beginResetModel();
    // The swap sits between the begin and end calls because views drop their old indexes and read
    // the rows anew around it.
    m_rows = std::move(rows);
    endResetModel();
}

void OverrideRuleModel::append(Row row) {
    // The new row's index equals the old size: with 3 rows it is inserted at 3. It must be taken
    // before the append.
    const int at = static_cast<int>(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.append(std::move(row));
    endInsertRows();
}

void OverrideRuleModel::replace(int row, Row next) {
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = std::move(next);
    const QModelIndex at = index(row);
    // Naming no roles marks all of them as changed, which fits because a new rule can alter
    // target, title and pills at once.
    emit dataChanged(at, at);
}

void OverrideRuleModel::remove(int row) {
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

} // namespace parlevo::chat
