#pragma once

#include "client/core/models/KeyedListModel.h"
#include "client/core/records/ServerRecords.h"

#include <QList>
#include <qqmlintegration.h>

namespace parlevo::chat {

// The role editor's list: the other roles in role order, then the default
// role, each with whether the signed-in user may edit it.
class RoleListModel : public core::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The role list belongs to the role editor.")

public:
    enum RoleKey {
        IdRole = Qt::UserRole + 1,
        NameRole,
        // The role's colour, or the neutral swatch without one.
        SwatchRole,
        SystemRole,
        ManageableRole,
    };
    Q_ENUM(RoleKey)

    struct Row {
        core::Role role;
        bool manageable = false;
        bool operator==(const Row&) const = default;
    };

    using core::KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row>& rows() const { return m_rows; }
    // Merged as row operations.
    void setRows(QList<Row> rows);

private:
    QList<Row> m_rows;
};

} // namespace parlevo::chat
