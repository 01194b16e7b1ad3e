#pragma once

#include "client/chat/composer/MentionText.h"
#include "client/core/records/MessageRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <functional>
#include <optional>

namespace parlevo::core {
class Localizer;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::chat {

class MessageStore;

// The shown channel's pins: pinning and unpinning with the manage-messages
// right, and the pins panel, which loads whenever it opens or a pin changed
// and jumps to the pinned message chosen.
//
// A pin's answer is the updated message; without one, the message is
// marked pinned now (or not pinned) here.
class PinsPanel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The pins panel belongs to the chat controller.")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    // The failure text shown in the panel; empty when none.
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
    Q_PROPERTY(bool canPin READ canPin NOTIFY canPinChanged)
    // Messages whose pin request runs: their pin action waits.
    Q_PROPERTY(QStringList busyMessageIds READ busyMessageIds NOTIFY busyChanged)

public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        AuthorNameRole,
        TimeTextRole,
        ExcerptRole,
    };
    Q_ENUM(Role)

    struct Endpoints {
        std::function<QCoro::Task<QList<core::Message>>(QString channelId)> pins;
        // The updated message, or none when the answer had no body.
        std::function<QCoro::Task<std::optional<core::Message>>(QString channelId,
                                                                QString messageId)>
            pin;
        std::function<QCoro::Task<std::optional<core::Message>>(QString channelId,
                                                                QString messageId)>
            unpin;
    };

    struct Services {
        MessageStore& messages;
        core::ToastStore& toasts;
        core::Localizer& localizer;
        // The time a pin without an answer is marked with.
        std::function<QDateTime()> now = [] {
            return QDateTime::currentDateTimeUtc();
        };
    };

    PinsPanel(Endpoints endpoints, Services services, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Another channel closes the panel.
    void setChannel(const std::optional<QString>& channelId);
    void setCanPin(bool canPin);

    bool isOpen() const { return m_open; }
    bool isLoading() const { return m_loading; }
    const QString& error() const { return m_error; }
    int count() const { return static_cast<int>(m_pins.size()); }
    bool canPin() const { return m_canPin; }
    const QStringList& busyMessageIds() const { return m_busy; }

    // The header's toggle.
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void close();
    Q_INVOKABLE void reload();
    QCoro::Task<> load();
    // Queues the jump to the pinned message and closes the panel.
    Q_INVOKABLE void choose(const QString& messageId);

    // The message rows' pin action.
    Q_INVOKABLE void pin(const QString& messageId);
    Q_INVOKABLE void unpin(const QString& messageId);
    // False when refused (no right, not loaded, already running) or failed.
    QCoro::Task<bool> setPinned(QString messageId, bool pinned);

    // How mentions read in the excerpts: the open server's members and
    // roles.
    void setMentionLabels(MentionLabels labels);

signals:
    void openChanged();
    void stateChanged();
    void canPinChanged();
    void busyChanged();

private:
    void setOpen(bool open);
    void setBusy(const QString& messageId, bool busy);

    Endpoints m_endpoints;
    Services m_services;
    MentionLabels m_mentionLabels;
    std::optional<QString> m_channelId;
    bool m_open = false;
    bool m_canPin = false;
    bool m_loading = false;
    QString m_error;
    QList<core::Message> m_pins;
    QStringList m_busy;
    // Bumped by every load, channel change and closing, so that an older
    // answer is dropped.
    quint64 m_generation = 0;
};

} // namespace parlevo::chat
