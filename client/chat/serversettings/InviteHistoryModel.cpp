#include "client/chat/serversettings/InviteHistoryModel.h"

namespace parlevo::chat {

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
    const qsizetype before = m_rows.size();
    mergeRows(
        m_rows, std::move(rows), [](const Row& row) { return row.id; },
        [](const Row& a, const Row& b) {
            QList<int> roles;
            const auto compare = [&roles](bool same, int role) {
                if (!same)
                    roles << role;
            };
            compare(a.code == b.code, CodeRole);
            compare(a.link == b.link, LinkRole);
            compare(a.createdBy == b.createdBy, CreatedByRole);
            compare(a.status == b.status, StatusRole);
            compare(a.uses == b.uses, UsesRole);
            compare(a.createdAt == b.createdAt, CreatedAtRole);
            compare(a.linkCopied == b.linkCopied, LinkCopiedRole);
            compare(a.codeCopied == b.codeCopied, CodeCopiedRole);
            compare(a.deleting == b.deleting, DeletingRole);
            return roles;
        });
    if (m_rows.size() != before)
        emit countChanged();
}

} // namespace parlevo::chat
