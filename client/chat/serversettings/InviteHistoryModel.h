#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <qqmlintegration.h>

namespace parlevo::chat {

// The invites tab's history: one row per invite, newest first, with the
// texts it shows.
class InviteHistoryModel : public QAbstractListModel {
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

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(m_rows.size()); }
    const QList<Row>& rows() const { return m_rows; }

    // Rows of the same invites in the same order change in place; one
    // invite gone is one row removed; anything else replaces the list.
    void setRows(QList<Row> rows);

signals:
    void countChanged();

private:
    QList<Row> m_rows;
};

} // namespace parlevo::chat
