/*
 * Keeps the role list, the selection and one editable draft in step with the server store, and
 * sends role changes to the service. Store signals lead to refresh(), which rebuilds the rows in
 * which the selection is then looked up. Setters change only the draft until save() sends it. The
 * submit calls hand a coroutine to run(), and report() turns its result into finished(). The busy
 * flag refuses a second write while one is waiting, and the coroutines check that the editor still
 * exists before using it after a request.
 */
#include "client/chat/roles/RoleEditor.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/RequestFeedback.h"
#include "client/chat/ServerStore.h"
#include "client/chat/roles/RoleRules.h"
#include "client/chat/servers/ServerStructureLoader.h"
#include "client/chat/servers/SidebarRules.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ServerApi.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/session/SessionStore.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace parlevo::chat {

RoleEditor::RoleEditor(Services services, QObject* parent)
    : QObject(parent)
    , m_api(services.api)
    , m_session(services.session)
    , m_localizer(services.localizer)
    , m_toasts(services.toasts)
    , m_servers(services.servers)
    , m_structure(services.structure)
    , m_compare([&localizer = services.localizer](const QString& a, const QString& b) {
        // The capture binds to the localizer itself, not to the services parameter, so the
        // comparator stays usable after the constructor returns.
        return localizer.compareText(a, b);
    })
    , m_choices(permissionChoices()) {
    // Role and member signals name a server, and those for a server other than the open one are
    // ignored.
    const auto refreshFor = [this](const QString& serverId) {
        if (serverId == m_serverId)
            refresh();
    };
    connect(&m_servers, &ServerStore::rolesChanged, this, refreshFor);
    connect(&m_servers, &ServerStore::membersChanged, this, refreshFor);
    connect(&m_servers, &ServerStore::serversChanged, this, &RoleEditor::refresh);
}

void RoleEditor::setServerId(const QString& serverId) {
    if (serverId == m_serverId)
        return;
    m_serverId = serverId;
    // With the selection cleared, refresh() falls back to the first role of the new server and
    // gives it a fresh draft.
    m_selectedRoleId.clear();
    emit serverChanged();
    refresh();
}

QString RoleEditor::myUserId() const {
    const std::optional<core::SessionUser>& user = m_session.user();
    return user ? user->id : QString();
}

// Read from the store rather than from the rows. With the default role removed, positions in this
// list are the ones that drop slots count.
QList<core::Role> RoleEditor::orderedRoles() const {
    QList<core::Role> roles = core::sortedRoles(m_servers.roles(m_serverId), m_compare);
    roles.removeIf([](const core::Role& role) { return role.isSystemDefault; });
    return roles;
}

// Searches the rows, not the store, so refresh() may call it only after setRows().
std::optional<core::Role> RoleEditor::selectedRole() const {
    for (const RoleListModel::Row& row : m_roles.rows()) {
        if (row.role.id == m_selectedRoleId)
            return row.role;
    }
    return std::nullopt;
}

void RoleEditor::refresh() {
    const core::PermissionContext me = m_servers.permissionContext(m_serverId, myUserId());
    QList<RoleListModel::Row> rows;
    for (core::Role& role : roleListOrder(m_servers.roles(m_serverId), m_compare)) {
        // Asked before the role is moved into its row on the next line.
        const bool manageable = core::canManageRole(me, role);
        rows.append({std::move(role), manageable});
    }
    m_roles.setRows(std::move(rows));
    // A selection that vanished falls back to the first role; the draft of
    // a role still listed is kept, whatever others changed meanwhile.
    const bool listed = selectedRole().has_value();
    // An empty list selects the empty id, which matches no role and leaves an empty draft.
    if (!listed)
        selectRole(m_roles.rows().isEmpty() ? QString() : m_roles.rows().first().role.id, false);
    // Sent even when the selection stays, because the user's own rights may have changed along
    // with the roles.
    emit accessChanged();
}

void RoleEditor::select(const QString& roleId) {
    // Selecting the current role again must not throw away unsaved edits.
    if (roleId != m_selectedRoleId)
        selectRole(roleId, false);
}

void RoleEditor::selectRole(const QString& roleId, bool keepDraft) {
    // The id is set first because selectedRole() looks it up. The draft is replaced before
    // selectionChanged goes out, so listeners to that signal already read the new role's values.
    m_selectedRoleId = roleId;
    if (!keepDraft) {
        const std::optional<core::Role> role = selectedRole();
        m_draft = role ? roleDraft(*role) : core::RoleDraft{};
        emit draftChanged();
    }
    emit selectionChanged();
    emit accessChanged();
}

bool RoleEditor::isSystemRole() const {
    const std::optional<core::Role> role = selectedRole();
    return role && role->isSystemDefault;
}

QString RoleEditor::swatch() const {
    return m_draft.colorHex.value_or(QString::fromLatin1(kNoRoleColor));
}

// Uses the same index that togglePermission() takes. With choices A, B, C and a draft holding C
// and X, the result is false, false, true; X has no choice and stays in the draft unseen.
QList<bool> RoleEditor::permissionStates() const {
    QList<bool> states;
    states.reserve(m_choices.size());
    for (const PermissionChoice& choice : m_choices)
        states.append(m_draft.permissions.contains(choice.name));
    return states;
}

// Worked out from the store on each call, so a changed right counts for the very next edit without
// a new selection.
bool RoleEditor::canEdit() const {
    const std::optional<core::Role> role = selectedRole();
    return role && core::canManageRole(m_servers.permissionContext(m_serverId, myUserId()), *role);
}

bool RoleEditor::canCreate() const {
    return core::canCreateRoles(m_servers.permissionContext(m_serverId, myUserId()));
}

bool RoleEditor::canDelete() const {
    return canEdit() && !isSystemRole();
}

int RoleEditor::firstDropSlot() const {
    return firstRoleSlot(m_servers.permissionContext(m_serverId, myUserId()), orderedRoles());
}

QStringList RoleEditor::presetColors() const {
    QStringList colors;
    for (const char* color : kRolePresetColors)
        colors.append(QString::fromLatin1(color));
    return colors;
}

int RoleEditor::nameLimit() const {
    return kRoleNameLimit;
}

// Guards the name, the colour and the two switches. togglePermission() checks canEdit() alone,
// since the default role's permissions stay editable.
bool RoleEditor::editsDraft() const {
    return canEdit() && !isSystemRole();
}

void RoleEditor::setName(const QString& name) {
    if (!editsDraft())
        return;
    m_draft.name = limitRoleName(name);
    emit draftChanged();
}

void RoleEditor::setColor(const QString& value) {
    const std::optional<QString> color = pickedColor(value);
    if (!editsDraft() || !color)
        return;
    m_draft.colorHex = color;
    emit draftChanged();
}

void RoleEditor::clearColor() {
    if (!editsDraft())
        return;
    // Without a colour, color() gives an empty string and swatch() the neutral colour.
    m_draft.colorHex.reset();
    emit draftChanged();
}

void RoleEditor::setDisplaySeparately(bool on) {
    if (!editsDraft())
        return;
    m_draft.displaySeparately = on;
    emit draftChanged();
}

void RoleEditor::setMentionable(bool on) {
    if (!editsDraft())
        return;
    m_draft.mentionable = on;
    emit draftChanged();
}

void RoleEditor::togglePermission(int catalogueIndex) {
    if (!canEdit() || catalogueIndex < 0 || catalogueIndex >= m_choices.size())
        return;
    // The chat:: prefix is needed because this method hides the free function of the same name.
    m_draft.permissions =
        chat::togglePermission(std::move(m_draft.permissions), m_choices.at(catalogueIndex).name);
    emit draftChanged();
}

// This is also the busy check for drop(), which does not look at the flag itself.
bool RoleEditor::canDragRole(const QString& roleId) const {
    if (m_busy)
        return false;
    for (const RoleListModel::Row& row : m_roles.rows()) {
        if (row.role.id == roleId)
            return row.manageable && !row.role.isSystemDefault;
    }
    return false;
}

bool RoleEditor::startsDrag(QPointF press, QPointF current) const {
    return chat::startsDrag(press, current);
}

void RoleEditor::setBusy(bool busy) {
    // The new value is stored before the signal, and setting the same value again stays silent.
    if (std::exchange(m_busy, busy) != busy)
        emit busyChanged();
}

void RoleEditor::submitSave() {
    // A QCoro task starts at once, so save() has made its checks and taken its copies before run()
    // is entered.
    run(save());
}

void RoleEditor::submitCreate() {
    run(create());
}

void RoleEditor::submitDelete() {
    run(deleteSelected());
}

void RoleEditor::submitDrop(const QString& roleId, int slot) {
    run(drop(roleId, slot));
}

void RoleEditor::run(QCoro::Task<bool> action) {
    core::fireAndForget(report(std::move(action)), lcChat, "[app] role editor request");
}

QCoro::Task<> RoleEditor::report(QCoro::Task<bool> action) {
    // The editor can be destroyed while the action waits, and then no signal is sent. An action
    // refused by its own checks also ends in finished(false).
    QPointer<RoleEditor> self(this);
    const bool succeeded = co_await action;
    if (self)
        emit finished(succeeded);
}

QCoro::Task<bool> RoleEditor::save() {
    QPointer<RoleEditor> self(this);
    const std::optional<core::Role> role = selectedRole();
    if (m_busy || !role || !canEdit())
        co_return false;
    // Copied because another server may be opened while the request waits.
    const QString serverId = m_serverId;
    setBusy(true);
    QCoro::Task<std::optional<core::Role>> request = awaitAnswer(
        m_api.updateRole(serverId, role->id, m_draft),
        {m_toasts, m_localizer, "role update", QStringLiteral("serverSettings.roleUpdateFailed")});
    const std::optional<core::Role> updated = co_await request;
    // Once the editor is gone no member may be touched, so only the outcome is returned.
    if (!self)
        co_return updated.has_value();
    setBusy(false);
    if (!updated)
        co_return false;
    // The answer replaces the role with the same id in the store, so the store holds the saved
    // values before the reload starts.
    QList<core::Role> roles = m_servers.roles(serverId);
    for (core::Role& listed : roles) {
        if (listed.id == updated->id)
            listed = *updated;
    }
    m_servers.setRoles(serverId, std::move(roles));
    // refresh() keeps the draft of a role still listed, so the saved values have to be put in
    // here. The condition protects the draft of another role or server chosen meanwhile.
    if (serverId == m_serverId && m_selectedRoleId == updated->id) {
        m_draft = roleDraft(*updated);
        emit draftChanged();
    }
    m_toasts.success(m_localizer.translate(QStringLiteral("serverSettings.roles.updateSuccess")));
    // Comes last: no member is used after this wait, so self needs no second check.
    co_await m_structure.reload(serverId);
    co_return true;
}

QCoro::Task<bool> RoleEditor::create() {
    QPointer<RoleEditor> self(this);
    if (m_busy || !canCreate())
        co_return false;
    const QString serverId = m_serverId;
    setBusy(true);
    QCoro::Task<std::optional<core::Role>> request = awaitAnswer(
        m_api.createRole(serverId), {m_toasts, m_localizer, "role creation",
                                     QStringLiteral("serverSettings.roleCreateFailed")});
    const std::optional<core::Role> created = co_await request;
    if (!self)
        co_return created.has_value();
    if (!created) {
        setBusy(false);
        co_return false;
    }
    // Busy stays set through the reload, unlike in the other actions, because select() can only
    // find the new role once it is among the rows. Members are used afterwards, so self is checked
    // again.
    co_await m_structure.reload(serverId);
    if (!self)
        co_return true;
    setBusy(false);
    // If another server was opened meanwhile, its own selection stays.
    if (serverId == m_serverId)
        select(created->id);
    m_toasts.success(m_localizer.translate(QStringLiteral("serverSettings.roles.createSuccess")));
    co_return true;
}

QCoro::Task<bool> RoleEditor::deleteSelected() {
    QPointer<RoleEditor> self(this);
    const std::optional<core::Role> role = selectedRole();
    if (m_busy || !role || !canDelete())
        co_return false;
    const QString serverId = m_serverId;
    setBusy(true);
    QCoro::Task<bool> request = awaitWrite(m_api.deleteRole(serverId, role->id),
                                           {m_toasts, m_localizer, "role deletion",
                                            QStringLiteral("serverSettings.roleDeleteFailed")});
    const bool deleted = co_await request;
    if (!self)
        co_return deleted;
    setBusy(false);
    if (!deleted)
        co_return false;
    m_toasts.success(m_localizer.translate(QStringLiteral("serverSettings.roles.deleteSuccess")));
    // The selection is not changed here; refresh() moves it to the first role once the deleted one
    // is no longer listed.
    co_await m_structure.reload(serverId);
    co_return true;
}

// The id is taken by value, so the coroutine owns a copy instead of referring to the caller's
// string.
QCoro::Task<bool> RoleEditor::drop(QString roleId, int slot) {
    QPointer<RoleEditor> self(this);
    if (!canDragRole(roleId) || slot < firstDropSlot())
        co_return false;
    const QList<core::Role> ordered = orderedRoles();
    // An id missing from this list makes the position equal to ordered.size(), which
    // reorderedRoleIds() turns down.
    const auto from = std::find_if(ordered.cbegin(), ordered.cend(),
                                   [&roleId](const core::Role& role) { return role.id == roleId; });
    const std::optional<QStringList> ids =
        reorderedRoleIds(ordered, static_cast<int>(from - ordered.cbegin()), slot);
    // An unchanged order ends here, before the busy flag is set, and is reported as false.
    if (!ids)
        co_return false;
    const QString serverId = m_serverId;
    setBusy(true);
    QCoro::Task<bool> request = awaitWrite(m_api.reorderRoles(serverId, *ids),
                                           {m_toasts, m_localizer, "role reordering",
                                            QStringLiteral("serverSettings.roleReorderFailed")});
    const bool reordered = co_await request;
    if (!self)
        co_return reordered;
    setBusy(false);
    if (!reordered)
        co_return false;
    m_toasts.success(m_localizer.translate(QStringLiteral("serverSettings.roles.reorderSuccess")));
    co_await m_structure.reload(serverId);
    co_return true;
}

} // namespace parlevo::chat
