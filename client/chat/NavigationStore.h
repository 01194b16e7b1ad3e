#pragma once

#include <QObject>
#include <QString>

namespace parlevo::chat {

// Which workspace the main view shows (a server, or friends and
// conversations) and which conversation is selected there.
class NavigationStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString activeWorkspace READ activeWorkspace NOTIFY activeWorkspaceChanged)
    Q_PROPERTY(QString selectedConversationId READ selectedConversationId NOTIFY
                   selectedConversationIdChanged)

public:
    static inline const QString kServer = QStringLiteral("server");
    static inline const QString kFriends = QStringLiteral("friends");

    using QObject::QObject;

    QString activeWorkspace() const { return m_activeWorkspace; }
    QString selectedConversationId() const { return m_selectedConversationId; }

    // Anything but "friends" means the server workspace.
    Q_INVOKABLE void setActiveWorkspace(const QString& workspace);
    void setSelectedConversationId(const QString& conversationId);
    void reset();

signals:
    void activeWorkspaceChanged();
    void selectedConversationIdChanged();

private:
    QString m_activeWorkspace = kServer;
    QString m_selectedConversationId;
};

} // namespace parlevo::chat
