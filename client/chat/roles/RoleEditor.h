#pragma once

#include "client/chat/roles/PermissionChoices.h"
#include "client/chat/roles/RoleListModel.h"
#include "client/core/permissions/RoleOrder.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <optional>

Q_MOC_INCLUDE("client/chat/roles/RoleListModel.h")

namespace parlevo::core {
class Localizer;
class ServerApi;
class SessionStore;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::chat {

class ServerStore;
class ServerStructureLoader;

// The roles of one server as the settings edit them: the list, the draft of
// the selected role, and creating, saving, deleting and reordering roles.
// Only the draft is kept here; the roles themselves live in the server
// store and every change reloads the server from the service.
class RoleEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The role editor belongs to the signed-in workspace.")
    Q_PROPERTY(QString serverId READ serverId WRITE setServerId NOTIFY serverChanged)
    Q_PROPERTY(parlevo::chat::RoleListModel* roles READ roles CONSTANT)
    Q_PROPERTY(QString selectedRoleId READ selectedRoleId NOTIFY selectionChanged)
    Q_PROPERTY(bool systemRole READ isSystemRole NOTIFY selectionChanged)
    Q_PROPERTY(QString name READ name NOTIFY draftChanged)
    // Empty without a colour.
    Q_PROPERTY(QString color READ color NOTIFY draftChanged)
    Q_PROPERTY(QString swatch READ swatch NOTIFY draftChanged)
    Q_PROPERTY(bool displaySeparately READ displaySeparately NOTIFY draftChanged)
    Q_PROPERTY(bool mentionable READ mentionable NOTIFY draftChanged)
    // Whether the draft holds each permission, in catalogue order.
    Q_PROPERTY(QList<bool> permissionStates READ permissionStates NOTIFY draftChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY accessChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY accessChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY accessChanged)
    // The first slot a dragged role may be dropped at.
    Q_PROPERTY(int firstDropSlot READ firstDropSlot NOTIFY accessChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(QList<parlevo::chat::PermissionChoice> permissions READ permissions CONSTANT)
    Q_PROPERTY(QStringList presetColors READ presetColors CONSTANT)
    Q_PROPERTY(int nameLimit READ nameLimit CONSTANT)

public:
    struct Services {
        core::ServerApi& api;
        core::SessionStore& session;
        core::Localizer& localizer;
        core::ToastStore& toasts;
        ServerStore& servers;
        ServerStructureLoader& structure;
    };

    explicit RoleEditor(Services services, QObject* parent = nullptr);

    QString serverId() const { return m_serverId; }
    void setServerId(const QString& serverId);
    RoleListModel* roles() { return &m_roles; }
    QString selectedRoleId() const { return m_selectedRoleId; }
    bool isSystemRole() const;
    QString name() const { return m_draft.name; }
    QString color() const { return m_draft.colorHex.value_or(QString()); }
    QString swatch() const;
    bool displaySeparately() const { return m_draft.displaySeparately; }
    bool mentionable() const { return m_draft.mentionable; }
    QList<bool> permissionStates() const;
    bool canEdit() const;
    bool canCreate() const;
    bool canDelete() const;
    int firstDropSlot() const;
    bool isBusy() const { return m_busy; }
    QList<PermissionChoice> permissions() const { return m_choices; }
    QStringList presetColors() const;
    int nameLimit() const;
    const core::RoleDraft& draft() const { return m_draft; }

    // Selecting another role starts a fresh draft of it.
    Q_INVOKABLE void select(const QString& roleId);
    // The draft's fields; nothing changes without the right to edit, and
    // the default role keeps its name, colour and switches.
    Q_INVOKABLE void setName(const QString& name);
    // A picker or chip value; anything but "#" and six hex digits is ignored.
    Q_INVOKABLE void setColor(const QString& value);
    Q_INVOKABLE void clearColor();
    Q_INVOKABLE void setDisplaySeparately(bool on);
    Q_INVOKABLE void setMentionable(bool on);
    Q_INVOKABLE void togglePermission(int catalogueIndex);
    Q_INVOKABLE bool canDragRole(const QString& roleId) const;
    Q_INVOKABLE bool startsDrag(QPointF press, QPointF current) const;

    // For QML: each reports through finished.
    Q_INVOKABLE void submitSave();
    Q_INVOKABLE void submitCreate();
    Q_INVOKABLE void submitDelete();
    // The role dropped at a slot of the list of other roles (0 above the
    // first); slots above firstDropSlot and unchanged orders send nothing.
    Q_INVOKABLE void submitDrop(const QString& roleId, int slot);

    QCoro::Task<bool> save();
    QCoro::Task<bool> create();
    QCoro::Task<bool> deleteSelected();
    QCoro::Task<bool> drop(QString roleId, int slot);

signals:
    void serverChanged();
    void selectionChanged();
    void draftChanged();
    void accessChanged();
    void busyChanged();
    void finished(bool succeeded);

private:
    QString myUserId() const;
    // The other roles in role order.
    QList<core::Role> orderedRoles() const;
    std::optional<core::Role> selectedRole() const;
    void refresh();
    void selectRole(const QString& roleId, bool keepDraft);
    bool editsDraft() const;
    void setBusy(bool busy);
    void run(QCoro::Task<bool> action);
    QCoro::Task<> report(QCoro::Task<bool> action);

    core::ServerApi& m_api;
    core::SessionStore& m_session;
    core::Localizer& m_localizer;
    core::ToastStore& m_toasts;
    ServerStore& m_servers;
    ServerStructureLoader& m_structure;
    core::TextComparator m_compare;
    const QList<PermissionChoice> m_choices;
    RoleListModel m_roles;
    QString m_serverId;
    QString m_selectedRoleId;
    core::RoleDraft m_draft;
    bool m_busy = false;
};

} // namespace parlevo::chat
