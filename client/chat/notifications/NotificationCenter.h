#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <qqmlintegration.h>

namespace parlevo::core {
class Localizer;
class NotificationApi;
} // namespace parlevo::core

namespace parlevo::chat {

class NotificationNavigator;
class NotificationStore;

// The notification centre of the bottom rail: the launcher's badge, the
// dialog's texts and its actions (open an entry, mark all read).
class NotificationCenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The notification centre belongs to the workspace.")
    Q_MOC_INCLUDE("client/chat/notifications/NotificationStore.h")
    Q_PROPERTY(parlevo::chat::NotificationStore* entries READ entries CONSTANT)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString launcherLabel READ launcherLabel CONSTANT)
    Q_PROPERTY(bool hasUnread READ hasUnread NOTIFY countsChanged)
    Q_PROPERTY(QString launcherBadge READ launcherBadge NOTIFY countsChanged)
    Q_PROPERTY(QString unreadChip READ unreadChip NOTIFY textsChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY textsChanged)
    Q_PROPERTY(bool canMarkAllRead READ canMarkAllRead NOTIFY textsChanged)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY textsChanged)

public:
    // The launcher's label and title, the same in every language.
    static inline const QString kLauncherLabel = QStringLiteral("Bildirimleri aç");

    NotificationCenter(NotificationStore& store, NotificationNavigator& navigator,
                       core::NotificationApi& api, core::Localizer& localizer,
                       QObject* parent = nullptr);

    NotificationStore* entries() const { return &m_store; }
    bool isOpen() const { return m_open; }
    QString launcherLabel() const { return kLauncherLabel; }
    bool hasUnread() const;
    // The unread count, "99+" above 99, empty at none.
    QString launcherBadge() const;
    // "120 unread" in the interface's number format; empty at none.
    QString unreadChip() const;
    QString subtitle() const;
    // Something unread among the entries.
    bool canMarkAllRead() const;
    bool isEmpty() const;

    Q_INVOKABLE void toggle();
    Q_INVOKABLE void close();
    // Closes the centre and opens the entry's place.
    Q_INVOKABLE void openEntry(const QString& notificationId);
    // The entry at that row of the list, if any.
    Q_INVOKABLE void openEntryAt(int row);
    Q_INVOKABLE void markAllRead();

signals:
    void openChanged();
    void countsChanged();
    void textsChanged();

private:
    void setOpen(bool open);

    NotificationStore& m_store;
    NotificationNavigator& m_navigator;
    core::NotificationApi& m_api;
    core::Localizer& m_localizer;
    // Moves the relative times on while the centre is open.
    QTimer m_clock;
    bool m_open = false;
};

} // namespace parlevo::chat
