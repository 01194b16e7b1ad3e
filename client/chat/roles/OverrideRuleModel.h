#pragma once

#include "client/core/records/ServerRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <qqmlintegration.h>

namespace parlevo::chat {

// The rules an override editor shows, one row per rule: who it is for, and
// the state of every permission in catalogue order. Edits change single
// rows; only another surface replaces the list.
class OverrideRuleModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The rules belong to an override editor.")

public:
    enum RoleKey {
        // Which target a rule is for: the OverrideTarget order.
        TargetTypeRole = Qt::UserRole + 1,
        TargetIdRole,
        TitleRole,
        SubtitleKeyRole,
        // Per permission: 0 unset, 1 allowed, 2 denied.
        PillStatesRole,
        RemovableRole,
    };
    Q_ENUM(RoleKey)

    struct Row {
        core::PermissionOverride rule;
        QString title;
        bool removable = true;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row>& rows() const { return m_rows; }
    QList<core::PermissionOverride> rules() const;
    void reset(QList<Row> rows);
    void append(Row row);
    void replace(int row, Row next);
    void remove(int row);

private:
    QList<Row> m_rows;
};

} // namespace parlevo::chat
