#pragma once

#include "client/core/models/KeyedListModel.h"

#include <QList>
#include <QString>
#include <qqmlintegration.h>

namespace parlevo::chat {

// One part of the emojis tab's catalogue (the server's own emojis, or those
// of other servers), in the service's order.
class EmojiCatalogueModel : public core::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The emoji catalogue belongs to the emojis tab.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        ImageUrlRole,
        // "Animated" or "Static".
        KindRole,
        // The server an external emoji comes from; else empty.
        SourceRole,
        BusyRole,
    };
    Q_ENUM(Role)

    struct Row {
        QString id;
        QString name;
        QString imageUrl;
        QString kind;
        QString source;
        bool busy = false;
        bool operator==(const Row&) const = default;
    };

    using core::KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(m_rows.size()); }
    const QList<Row>& rows() const { return m_rows; }

    // Merged into the shown rows as row changes (by emoji id).
    void setRows(QList<Row> rows);

signals:
    void countChanged();

private:
    QList<Row> m_rows;
};

} // namespace parlevo::chat
