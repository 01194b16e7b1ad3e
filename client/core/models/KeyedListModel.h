#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>

#include <utility>

namespace parlevo::core {

// A list model whose rows are records with a unique key. A new list is
// merged into the shown one as row operations — removals, moves, inserts and
// dataChanged with the roles that changed — so a view keeps its delegates,
// selection and scroll position; only a list that shares no row with the
// shown one would be cheaper as a reset, and even then rows are reported one
// range at a time.
class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // Makes `rows` equal to `next` (later duplicates of a key are dropped).
    // `keyOf(record)` gives the key; `changedRoles(old, new)` the roles whose
    // data differ (empty when the rows show the same).
    template <typename Record, typename KeyOf, typename ChangedRoles>
    void mergeRows(QList<Record>& rows, QList<Record> next, KeyOf keyOf,
                   ChangedRoles changedRoles) {
        using Key = std::decay_t<decltype(keyOf(next.first()))>;
        QSet<Key> wanted;
        QList<Record> unique;
        unique.reserve(next.size());
        for (Record& record : next) {
            if (!wanted.contains(keyOf(record))) {
                wanted.insert(keyOf(record));
                unique.append(std::move(record));
            }
        }

        // Removals, as contiguous ranges from the end.
        for (qsizetype row = rows.size() - 1; row >= 0;) {
            if (wanted.contains(keyOf(rows.at(row)))) {
                --row;
                continue;
            }
            qsizetype first = row;
            while (first > 0 && !wanted.contains(keyOf(rows.at(first - 1))))
                --first;
            beginRemoveRows({}, static_cast<int>(first), static_cast<int>(row));
            rows.remove(first, row - first + 1);
            endRemoveRows();
            row = first - 1;
        }

        // Then each wanted row in turn: in place, moved up from further down,
        // or inserted.
        for (qsizetype row = 0; row < unique.size(); ++row) {
            Record& record = unique[row];
            const Key key = keyOf(record);
            qsizetype found = -1;
            for (qsizetype at = row; at < rows.size(); ++at) {
                if (keyOf(rows.at(at)) == key) {
                    found = at;
                    break;
                }
            }
            if (found < 0) {
                beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
                rows.insert(row, std::move(record));
                endInsertRows();
                continue;
            }
            if (found != row) {
                beginMoveRows({}, static_cast<int>(found), static_cast<int>(found), {},
                              static_cast<int>(row));
                rows.move(found, row);
                endMoveRows();
            }
            const QList<int> roles = changedRoles(rows.at(row), record);
            rows[row] = std::move(record);
            if (!roles.isEmpty()) {
                const QModelIndex at = index(static_cast<int>(row));
                emit dataChanged(at, at, roles);
            }
        }
    }
};

} // namespace parlevo::core
