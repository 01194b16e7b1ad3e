#include "client/chat/serversettings/EmojiCatalogueModel.h"

#include <algorithm>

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
    const bool sameEmojis = std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(), m_rows.cend(),
                                       [](const Row& a, const Row& b) { return a.id == b.id; });
    if (sameEmojis) {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i) == m_rows.at(i))
                continue;
            m_rows[i] = rows.at(i);
            emit dataChanged(index(i), index(i));
        }
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    emit countChanged();
}

} // namespace parlevo::chat
