#pragma once

#include "client/core/models/KeyedListModel.h"

#include <QList>
#include <QString>
#include <qqmlintegration.h>

namespace parlevo::chat {

// The invites tab's history: one row per invite, newest first, with the
// texts it shows.
class InviteHistoryModel : public core::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The invite history belongs to the invites tab.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        CodeRole,
        LinkRole,
        CreatedByRole,
        StatusRole,
        UsesRole,
        CreatedAtRole,
        LinkCopiedRole,
        CodeCopiedRole,
        DeletingRole,
    };
    Q_ENUM(Role)

    struct Row {
        QString id;
        QString code;
        QString link;
        QString createdBy;
        QString status;
        QString uses;
        QString createdAt;
        bool linkCopied = false;
        bool codeCopied = false;
        bool deleting = false;
        bool operator==(const Row&) const = default;
    };

    using core::KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(m_rows.size()); }
    const QList<Row>& rows() const { return m_rows; }

    // Merged into the shown rows as row changes (by invite id).
    void setRows(QList<Row> rows);

signals:
    void countChanged();

private:
    QList<Row> m_rows;
};

} // namespace parlevo::chat
