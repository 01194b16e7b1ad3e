#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <chrono>

namespace parlevo::core {

// The outcome messages every feature reports, newest last. Each one leaves
// on its own after a while; a click removes it at once.
class ToastStore : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, MessageRole, TypeRole, MarkRole };
    Q_ENUM(Role)

    static constexpr std::chrono::milliseconds kLifetime{4000};

    struct Toast {
        QString id;
        QString message;
        QString type; // "success", "error" or "info"
    };

    explicit ToastStore(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Toast>& toasts() const { return m_toasts; }

    // An unknown type counts as "info". Returns the new toast's id.
    Q_INVOKABLE QString add(const QString& message, const QString& type = QStringLiteral("info"));
    Q_INVOKABLE void remove(const QString& id);
    QString success(const QString& message) { return add(message, QStringLiteral("success")); }
    QString error(const QString& message) { return add(message, QStringLiteral("error")); }
    QString info(const QString& message) { return add(message, QStringLiteral("info")); }

    void reset();

private:
    QList<Toast> m_toasts;
};

} // namespace parlevo::core
