#pragma once

#include "client/chat/ChatRecords.h"
#include "client/chat/servers/ChannelLayout.h"
#include "client/chat/servers/ChannelTreeModel.h"
#include "client/chat/servers/SidebarMenus.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

namespace parlevo::core {
class HubClient;
class Localizer;
class ServerApi;
class SessionStore;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::chat {

class NavigationStore;
class ServerStore;
class ServerStructureLoader;

// The open server's channel sidebar: what its menus, toolbar and drags
// offer the signed-in user, and the changes made there (creating, editing
// and deleting channels and categories, reordering them, moving people
// between voice channels, deleting or leaving the server). Every change is a
// request to the service; a failing one shows its toast and answers false,
// so that a dialog can stay open for another try.
class ChannelSidebar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The channel sidebar belongs to the signed-in workspace.")
    Q_PROPERTY(
        QList<parlevo::chat::SidebarMenuEntry> serverMenu READ serverMenu NOTIFY accessChanged)
    Q_PROPERTY(
        QList<parlevo::chat::SidebarMenuEntry> categoryMenu READ categoryMenu NOTIFY accessChanged)
    Q_PROPERTY(
        QList<parlevo::chat::SidebarMenuEntry> channelMenu READ channelMenu NOTIFY accessChanged)
    Q_PROPERTY(
        QList<parlevo::chat::SidebarMenuEntry> insertMenu READ insertMenu NOTIFY accessChanged)
    Q_PROPERTY(bool canCreateChannels READ canCreateChannels NOTIFY accessChanged)
    Q_PROPERTY(bool canDrag READ canDrag NOTIFY accessChanged)
    Q_PROPERTY(bool saving READ isSaving NOTIFY savingChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(int topicLimit READ topicLimit CONSTANT)

public:
    // The dialog requests, as requestFinished reports them.
    enum class Request {
        CreateChannel,
        CreateCategory,
        UpdateChannel,
        UpdateCategory,
        DeleteChannel,
        DeleteCategory,
        DeleteServer,
        LeaveServer,
    };
    Q_ENUM(Request)
    enum class ServerExit { Delete, Leave };
    // Where the removal was asked for: the server's own sidebar, or its
    // button in the rail (whose server may not be the open one).
    enum class ExitPlace { Sidebar, Rail };

    // What the sidebar works with; all of it outlives the sidebar.
    struct Services {
        core::ServerApi& api;
        core::HubClient& hub;
        core::SessionStore& session;
        core::Localizer& localizer;
        core::ToastStore& toasts;
        ServerStore& servers;
        ServerStructureLoader& structure;
        NavigationStore& navigation;
    };

    explicit ChannelSidebar(Services services, QObject* parent = nullptr);

    QList<SidebarMenuEntry> serverMenu() const;
    QList<SidebarMenuEntry> categoryMenu() const;
    QList<SidebarMenuEntry> channelMenu() const;
    QList<SidebarMenuEntry> insertMenu() const;
    bool canCreateChannels() const;
    // ManageChannelOrder, and no layout save in flight.
    bool canDrag() const;
    bool isSaving() const { return m_saving; }
    // A dialog request is running.
    bool isBusy() const { return m_busy > 0; }
    int topicLimit() const;

    // The actions on the open server. Each answers whether it succeeded;
    // a failure has shown its toast.

    // Creates the channel, then moves it to `target` and saves the layout
    // (when that move is impossible the structure is reloaded instead).
    // Nothing is sent for a blank name.
    QCoro::Task<bool> createChannel(QString name, QString topic, ChannelType type,
                                    DropTarget target);
    QCoro::Task<bool> createCategory(QString name, DropTarget target);
    // Then reloads the structure.
    QCoro::Task<bool> updateChannel(QString channelId, QString name, QString topic);
    QCoro::Task<bool> updateCategory(QString categoryId, QString name);
    // Then refreshes the structure.
    QCoro::Task<bool> deleteChannel(QString channelId);
    QCoro::Task<bool> deleteCategory(QString categoryId);
    // A drop: the new layout shows at once and is saved; a failed save
    // reloads the service's order. Refused (false, nothing sent) without
    // the right to reorder, while a save runs, or when the move is
    // impossible.
    QCoro::Task<bool> moveItem(LayoutItem item, DropTarget target);
    // A person dropped on another voice channel of the open server.
    QCoro::Task<bool> moveMember(QString userId, QString channelId);
    // Deletes the server or leaves it, leaves its hub group and forgets it;
    // from the sidebar the friends workspace shows, from the rail
    // removedFromRail tells whether it was the open server.
    QCoro::Task<bool> leaveOrDeleteServer(QString serverId, ServerExit exit,
                                          ExitPlace place = ExitPlace::Sidebar);
    // Nothing is sent unless the typed name matches (deleteConfirmationMatches).
    QCoro::Task<bool> deleteServer(QString serverId, QString typedName,
                                   ExitPlace place = ExitPlace::Sidebar);

    // For QML. An index below 0 means the end of its list; an empty category
    // id means the top level. Each reports through requestFinished.
    Q_INVOKABLE void submitCreateChannel(const QString& name, const QString& topic,
                                         parlevo::chat::ChannelTreeModel::ChannelKind kind,
                                         const QString& categoryId, int index);
    Q_INVOKABLE void submitCreateCategory(const QString& name, int index);
    Q_INVOKABLE void submitChannelUpdate(const QString& channelId, const QString& name,
                                         const QString& topic);
    Q_INVOKABLE void submitCategoryUpdate(const QString& categoryId, const QString& name);
    Q_INVOKABLE void submitChannelDelete(const QString& channelId);
    Q_INVOKABLE void submitCategoryDelete(const QString& categoryId);
    Q_INVOKABLE void submitServerDelete(const QString& serverId, const QString& typedName,
                                        bool fromRail = false);
    Q_INVOKABLE void submitServerLeave(const QString& serverId, bool fromRail = false);
    Q_INVOKABLE void dropItem(parlevo::chat::ChannelTreeModel::ItemKind kind, const QString& id,
                              const QString& categoryId, int index);
    Q_INVOKABLE void dropMember(const QString& userId, const QString& channelId);

    // The rules, for QML.
    Q_INVOKABLE QString limitTopic(const QString& input) const;
    Q_INVOKABLE int topicLength(const QString& input) const;
    // A non-blank name and no request running.
    Q_INVOKABLE bool canSubmitName(const QString& name) const;
    Q_INVOKABLE bool deleteConfirmationMatches(const QString& serverId, const QString& typed) const;
    Q_INVOKABLE bool startsDrag(QPointF press, QPointF current) const;
    Q_INVOKABLE bool offersSlot(parlevo::chat::ChannelTreeModel::ItemKind dragged,
                                bool insideCategory) const;
    Q_INVOKABLE bool canDragMember(const QString& userId) const;
    Q_INVOKABLE QString dragPreviewKey(parlevo::chat::ChannelTreeModel::ItemKind dragged,
                                       parlevo::chat::ChannelTreeModel::ChannelKind kind) const;
    Q_INVOKABLE QPointF menuPosition(parlevo::chat::SidebarMenu::Placement placement,
                                     QPointF pointer, QSizeF window) const;
    Q_INVOKABLE bool submenuOpensLeft(qreal pointerX, qreal windowWidth) const;

signals:
    // What the user may do changed: another server, other permissions.
    void accessChanged();
    void savingChanged();
    void busyChanged();
    void requestFinished(parlevo::chat::ChannelSidebar::Request request, bool succeeded);
    // A server removed from the rail; `wasOpen` when the server workspace
    // showed it.
    void removedFromRail(const QString& serverId, bool wasOpen);

private:
    const Server* activeServer() const;
    QString myUserId() const;
    // Moves a created item (listed in `structure` after every other one) to
    // the target and saves that layout, or reloads when it cannot move.
    QCoro::Task<> place(QString serverId, ChannelStructure structure, LayoutItem item,
                        DropTarget target);
    QCoro::Task<bool> saveLayout(QString serverId, ChannelStructure structure);
    // After an edit the structure is reloaded; after a deletion it is
    // refreshed, which also repairs the selection.
    enum class Sync { Reload, Refresh };
    // Runs a write whose answer nothing reads: false when it failed (logged
    // as `what`, shown with the fixed text of `failureKey`) or the session
    // ended. Then brings the structure back in line with the service.
    QCoro::Task<bool> writeThenSync(QString serverId, QCoro::Task<> request, const char* what,
                                    QString failureKey, Sync sync);
    QCoro::Task<> reload(QString serverId);
    QCoro::Task<> refresh(QString serverId);
    void setSaving(bool saving);
    void showFailure(const char* key);
    // Runs a dialog request: busy meanwhile, then requestFinished.
    void submit(Request request, QCoro::Task<bool> action);
    QCoro::Task<> report(Request request, QCoro::Task<bool> action);

    core::ServerApi& m_api;
    core::HubClient& m_hub;
    core::SessionStore& m_session;
    core::Localizer& m_localizer;
    core::ToastStore& m_toasts;
    ServerStore& m_servers;
    ServerStructureLoader& m_structure;
    NavigationStore& m_navigation;
    // The tree's order, so that slot indices mean the rows shown.
    IdComparator m_compareIds;
    bool m_saving = false;
    int m_busy = 0;
};

} // namespace parlevo::chat
