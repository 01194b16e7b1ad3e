#include "client/chat/serversettings/InviteHistoryModel.h"

namespace parlevo::chat {

namespace {

QStringList idsOf(const QList<InviteHistoryModel::Row>& rows) {
    QStringList ids;
    ids.reserve(rows.size());
    for (const InviteHistoryModel::Row& row : rows)
        ids.append(row.id);
    return ids;
}

} // namespace

int InviteHistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QHash<int, QByteArray> InviteHistoryModel::roleNames() const {
    return {{IdRole, "inviteId"},
            {CodeRole, "code"},
            {LinkRole, "link"},
            {CreatedByRole, "createdBy"},
            {StatusRole, "status"},
            {UsesRole, "uses"},
            {CreatedAtRole, "createdAt"},
            {LinkCopiedRole, "linkCopied"},
            {CodeCopiedRole, "codeCopied"},
            {DeletingRole, "deleting"}};
}

QVariant InviteHistoryModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case CodeRole:
        return row.code;
    case LinkRole:
        return row.link;
    case CreatedByRole:
        return row.createdBy;
    case StatusRole:
        return row.status;
    case UsesRole:
        return row.uses;
    case CreatedAtRole:
        return row.createdAt;
    case LinkCopiedRole:
        return row.linkCopied;
    case CodeCopiedRole:
        return row.codeCopied;
    case DeletingRole:
        return row.deleting;
    default:
        return {};
    }
}

void InviteHistoryModel::setRows(QList<Row> rows) {
    const QStringList before = idsOf(m_rows);
    const QStringList after = idsOf(rows);
    if (before == after) {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i) == m_rows.at(i))
                continue;
            m_rows[i] = rows.at(i);
            emit dataChanged(index(i), index(i));
        }
        return;
    }
    if (after.size() + 1 == before.size()) {
        int gone = 0;
        while (gone < after.size() && before.at(gone) == after.at(gone))
            ++gone;
        if (before.mid(gone + 1) == after.mid(gone)) {
            beginRemoveRows({}, gone, gone);
            m_rows.removeAt(gone);
            endRemoveRows();
            emit countChanged();
            setRows(std::move(rows));
            return;
        }
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    emit countChanged();
}

} // namespace parlevo::chat
