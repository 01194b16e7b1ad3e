#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>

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

    // Runs `action` once, `delay` from now, unless `context` is gone by then.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, QObject* context,
                                         std::function<void()> action)>;

    // Toasts leave on the event loop's timers.
    explicit ToastStore(QObject* parent = nullptr);
    // Toasts leave when the given scheduler says (tests run their own clock).
    explicit ToastStore(Scheduler scheduler, QObject* parent = nullptr);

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
    Scheduler m_schedule;
    QList<Toast> m_toasts;
};

} // namespace parlevo::core
