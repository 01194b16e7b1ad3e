#include "client/chat/serversettings/EmojiCatalogueModel.h"

namespace parlevo::chat {

int EmojiCatalogueModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QHash<int, QByteArray> EmojiCatalogueModel::roleNames() const {
    return {{IdRole, "emojiId"}, {NameRole, "name"},     {ImageUrlRole, "imageUrl"},
            {KindRole, "kind"},  {SourceRole, "source"}, {BusyRole, "busy"}};
}

QVariant EmojiCatalogueModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case NameRole:
        return row.name;
    case ImageUrlRole:
        return row.imageUrl;
    case KindRole:
        return row.kind;
    case SourceRole:
        return row.source;
    case BusyRole:
        return row.busy;
    default:
        return {};
    }
}

void EmojiCatalogueModel::setRows(QList<Row> rows) {
    const qsizetype before = m_rows.size();
    mergeRows(
        m_rows, std::move(rows), [](const Row& row) { return row.id; },
        [](const Row& a, const Row& b) {
            QList<int> roles;
            if (a.name != b.name)
                roles << NameRole;
            if (a.imageUrl != b.imageUrl)
                roles << ImageUrlRole;
            if (a.kind != b.kind)
                roles << KindRole;
            if (a.source != b.source)
                roles << SourceRole;
            if (a.busy != b.busy)
                roles << BusyRole;
            return roles;
        });
    if (m_rows.size() != before)
        emit countChanged();
}

} // namespace parlevo::chat
