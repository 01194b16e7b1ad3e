/*
 * Keeps a flat list model of short messages, each removed by id either on request or when its
 * scheduled delay runs out. Adding appends a row and hands the scheduler a removal action; both
 * removal paths end in the same method. Every change to the list is bracketed by the model's begin
 * and end calls, which keep attached views in step.
 */
#include "client/core/ToastStore.h"

#include <QRandomGenerator>
#include <QTimer>

namespace parlevo::core {
namespace {

QString randomBase36Id() {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString id;
    quint64 value = QRandomGenerator::global()->generate64();
    // Takes ten base-36 digits, lowest first: a value of 71 would start "z1" and continue with
    // zeros. 36^10 is well below 2^64, so the number has enough range for all ten.
    for (int i = 0; i < 10; ++i) {
        id.append(QLatin1Char(kDigits[value % 36]));
        value /= 36;
    }
    return id;
}

QString markFor(const QString& type) {
    if (type == u"success")
        return QStringLiteral("OK");
    if (type == u"error")
        return QStringLiteral("!");
    return QStringLiteral("i");
}

} // namespace

ToastStore::ToastStore(QObject* parent)
    : ToastStore(
          [](std::chrono::milliseconds delay, QObject* context, std::function<void()> action) {
              // Precise: a coarse timer may fire up to 5 % early.
              QTimer::singleShot(delay, Qt::PreciseTimer, context, std::move(action));
          },
          parent) {}

ToastStore::ToastStore(Scheduler scheduler, QObject* parent)
    : QAbstractListModel(parent)
    , m_schedule(std::move(scheduler)) {}

int ToastStore::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent reports 0.
    return parent.isValid() ? 0 : static_cast<int>(m_toasts.size());
}

QVariant ToastStore::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Toast& toast = m_toasts.at(index.row());
    switch (role) {
    case IdRole:
        return toast.id;
    case Qt::DisplayRole:
    case MessageRole:
        return toast.message;
    case TypeRole:
        return toast.type;
    case MarkRole:
        return markFor(toast.type);
    default:
        return {};
    }
}

QHash<int, QByteArray> ToastStore::roleNames() const {
    return {{IdRole, "toastId"}, {MessageRole, "message"}, {TypeRole, "type"}, {MarkRole, "mark"}};
}

QString ToastStore::add(const QString& message, const QString& type) {
    const bool known = type == u"success" || type == u"error" || type == u"info";
    Toast toast{randomBase36Id(), message, known ? type : QStringLiteral("info")};
    const int row = static_cast<int>(m_toasts.size());
    beginInsertRows({}, row, row);
    m_toasts.append(toast);
    endInsertRows();
    // Captures the id, not the row, because earlier removals shift rows. If the toast has already
    // gone, the later removal finds no match and does nothing.
    m_schedule(kLifetime, this, [this, id = toast.id] { remove(id); });
    return toast.id;
}

void ToastStore::remove(const QString& id) {
    for (int row = 0; row < m_toasts.size(); ++row) {
        if (m_toasts.at(row).id == id) {
            beginRemoveRows({}, row, row);
            m_toasts.removeAt(row);
            endRemoveRows();
            return;
        }
    }
}

void ToastStore::reset() {
    // Avoids a needless model reset, which would make views rebuild.
    if (m_toasts.isEmpty())
        return;
    beginResetModel();
    m_toasts.clear();
    endResetModel();
}

} // namespace parlevo::core
