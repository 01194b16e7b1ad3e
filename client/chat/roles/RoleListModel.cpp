/*
 * Serves the roles as a flat list and works out which values of a kept row changed when setRows()
 * brings a new list. Apart from the id, which is the merge key, each value data() serves is also
 * compared in setRows(); a value added to one must be added to the other, or the view would not
 * hear of its changes.
 */
#include "client/chat/roles/RoleListModel.h"

#include "client/chat/roles/RoleRules.h"

namespace parlevo::chat {

int RoleListModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent counts none.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant RoleListModel::data(const QModelIndex& index, int role) const {
    // An index outside the rows gives an empty value instead of reaching at().
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.role.id;
    case Qt::DisplayRole:
    case NameRole:
        return row.role.name;
    case SwatchRole:
        return roleSwatch(row.role);
    case SystemRole:
        return row.role.isSystemDefault;
    case ManageableRole:
        return row.manageable;
    default:
        return {};
    }
}

QHash<int, QByteArray> RoleListModel::roleNames() const {
    return {{IdRole, "roleId"},
            {NameRole, "name"},
            {SwatchRole, "swatch"},
            {SystemRole, "system"},
            {ManageableRole, "manageable"}};
}

void RoleListModel::setRows(QList<Row> rows) {
    mergeRows(
        m_rows, std::move(rows), [](const Row& row) { return row.role.id; },
        [](const Row& before, const Row& after) {
            QList<int> changed;
            if (before.role.name != after.role.name)
                changed << Qt::DisplayRole << NameRole;
            // Compared as shown, not as stored: no colour and a stored #5c6578 give the same
            // swatch, so no change is listed.
            if (roleSwatch(before.role) != roleSwatch(after.role))
                changed << SwatchRole;
            if (before.role.isSystemDefault != after.role.isSystemDefault)
                changed << SystemRole;
            if (before.manageable != after.manageable)
                changed << ManageableRole;
            return changed;
        });
}

} // namespace parlevo::chat
