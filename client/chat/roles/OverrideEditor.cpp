/*
 * Holds the permission rules of one category or channel as an editable draft and writes the whole
 * list back. load() empties the draft and starts fetch(), which fills it through rowsFor() unless
 * a newer load or a cleared surface has moved m_generation on. save() needs a finished load and no
 * other save running; it sends rulesToSave() and, on success, reloads the server's structure.
 * Subclasses adapt both ends by overriding rowsFor() and rulesToSave(). Role and member changes in
 * the store only refresh titles and choices, so unsaved edits survive them.
 */
#include "client/chat/roles/OverrideEditor.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/RequestFeedback.h"
#include "client/chat/ServerStore.h"
#include "client/chat/servers/ServerStructureLoader.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ServerApi.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/permissions/MemberGroups.h"
#include "client/core/permissions/RoleOrder.h"

#include <QPointer>

#include <algorithm>

namespace parlevo::chat {

OverrideEditor::OverrideEditor(Services services, MemberLabels memberLabels, QObject* parent)
    : QObject(parent)
    , m_api(services.api)
    , m_localizer(services.localizer)
    , m_toasts(services.toasts)
    , m_servers(services.servers)
    , m_structure(services.structure)
    , m_memberLabels(memberLabels)
    , m_permissions(permissionChoices()) {
    // Both signals name the server they concern; changes to other servers are ignored because
    // titles and choices come from the shown one alone.
    const auto changed = [this](const QString& serverId) {
        if (serverId != m_serverId)
            return;
        retitle();
        emit choicesChanged();
    };
    connect(&m_servers, &ServerStore::rolesChanged, this, changed);
    connect(&m_servers, &ServerStore::membersChanged, this, changed);
}

void OverrideEditor::setServerId(const QString& serverId) {
    if (serverId == m_serverId)
        return;
    m_serverId = serverId;
    // The new id is already stored here, so whoever reacts to the state change reads the new
    // server together with an empty surface.
    clearSurface();
    emit serverChanged();
    emit choicesChanged();
}

core::TextComparator OverrideEditor::comparator() const {
    // Captures the localizer rather than the editor, so a comparator may outlive the editor but
    // not the localizer.
    return [&localizer = m_localizer](const QString& a, const QString& b) {
        return localizer.compareText(a, b);
    };
}

QList<TargetChoice> OverrideEditor::roleChoices() const {
    QList<TargetChoice> choices;
    for (const core::Role& role : core::sortedRoles(m_servers.roles(m_serverId), comparator())) {
        if (!role.isSystemDefault)
            choices.append({role.id, role.name, role.colorHex.value_or(QString())});
    }
    return choices;
}

QList<TargetChoice> OverrideEditor::memberChoices() const {
    QList<TargetChoice> choices;
    for (const ServerMember& member : m_servers.members(m_serverId)) {
        const QString label = m_memberLabels == MemberLabels::Nickname ? core::memberLabel(member)
                                                                       : member.displayName;
        choices.append({member.userId, label, u'@' + member.username});
    }
    // Members with equal labels keep the store's order, so the list does not shuffle between
    // calls.
    std::stable_sort(choices.begin(), choices.end(),
                     [this](const TargetChoice& a, const TargetChoice& b) {
                         return m_localizer.compareText(a.label, b.label) < 0;
                     });
    return choices;
}

// Looks the title up in the store by the rule's target. A role or member the store does not hold
// gets a generic translated label, which retitle() replaces once the store reports a change that
// makes the name known.
OverrideRuleModel::Row OverrideEditor::rowFor(PermissionOverride rule, bool removable) const {
    QString title;
    switch (rule.targetType) {
    case OverrideTarget::Everyone:
        title = QStringLiteral("@everyone");
        break;
    case OverrideTarget::Role: {
        const QList<core::Role> roles = m_servers.roles(m_serverId);
        const auto role = std::find_if(roles.cbegin(), roles.cend(), [&rule](const core::Role& r) {
            return r.id == rule.targetRoleId;
        });
        title = role != roles.cend()
                    ? role->name
                    : m_localizer.translate(QStringLiteral("serverSettings.permissions.roleLabel"));
        break;
    }
    case OverrideTarget::Member: {
        const ServerMember* member =
            m_servers.member(m_serverId, rule.targetUserId.value_or(QString()));
        title =
            member
                ? core::memberLabel(*member)
                : m_localizer.translate(QStringLiteral("serverSettings.permissions.memberLabel"));
        break;
    }
    }
    return {std::move(rule), title, removable};
}

QList<OverrideRuleModel::Row>
OverrideEditor::rowsFor(const QList<PermissionOverride>& loaded) const {
    QList<OverrideRuleModel::Row> rows;
    for (const PermissionOverride& rule : loaded)
        rows.append(rowFor(rule));
    return rows;
}

QList<PermissionOverride> OverrideEditor::rulesToSave() const {
    return m_rules.rules();
}

// Works on a copy of the rows, because replace() changes the model during the loop. The rule and
// its removable flag are carried over unchanged, so edits stay, and only rows whose title differs
// are replaced, which spares views needless updates.
void OverrideEditor::retitle() {
    const QList<OverrideRuleModel::Row> rows = m_rules.rows();
    for (int row = 0; row < rows.size(); ++row) {
        OverrideRuleModel::Row next = rowFor(rows.at(row).rule, rows.at(row).removable);
        if (next.title != rows.at(row).title)
            m_rules.replace(row, std::move(next));
    }
}

QString OverrideEditor::permissionAt(int catalogueIndex) const {
    return catalogueIndex >= 0 && catalogueIndex < m_permissions.size()
               ? m_permissions.at(catalogueIndex).name
               : QString();
}

void OverrideEditor::removeRule(int row) {
    // The range check must come first, since at() requires a valid row.
    if (row >= 0 && row < m_rules.rowCount() && m_rules.rows().at(row).removable)
        m_rules.remove(row);
}

// One signal stands for all three flags, so they are stored together before it is emitted, and a
// call that changes nothing stays silent.
void OverrideEditor::setState(bool loading, bool ready, bool busy) {
    if (loading == m_loading && ready == m_ready && busy == m_busy)
        return;
    m_loading = loading;
    m_ready = ready;
    m_busy = busy;
    emit stateChanged();
}

void OverrideEditor::clearSurface() {
    // Makes any fetch still running stale, so its answer cannot fill the emptied list.
    ++m_generation;
    m_surfaceKind.reset();
    m_surfaceId.clear();
    m_rules.reset({});
    // Busy is passed on as it is: a save in progress outlives its surface and ends the flag
    // itself.
    setState(false, false, m_busy);
}

void OverrideEditor::load(SurfaceKind kind, const QString& id) {
    m_surfaceKind = kind;
    m_surfaceId = id;
    m_rules.reset({});
    setState(true, false, m_busy);
    // Each load takes the next number. If one load gets 1 and another 2 before the first answer
    // arrives, that answer finds 1 against 2 and is dropped.
    core::fireAndForget(fetch(kind, id, ++m_generation), lcChat, "[app] loading permission rules");
}

// Takes the id by value because the coroutine can still be suspended after the caller's string is
// gone.
QCoro::Task<> OverrideEditor::fetch(SurfaceKind kind, QString id, int generation) {
    QPointer<OverrideEditor> self(this);
    const RequestFeedback feedback{m_toasts, m_localizer, "loading permission rules",
                                   QStringLiteral("serverSettings.permissionsLoadFailed")};
    QCoro::Task<QList<PermissionOverride>> request =
        kind == SurfaceKind::Category ? m_api.getCategoryPermissions(m_serverId, id)
                                      : m_api.getChannelPermissions(m_serverId, id);
    QCoro::Task<std::optional<QList<PermissionOverride>>> answer =
        awaitAnswer(std::move(request), feedback);
    const std::optional<QList<PermissionOverride>> loaded = co_await answer;
    // The editor may have been destroyed during the wait, so self is tested before m_generation is
    // read. A stale answer also leaves the flags alone, as they now belong to the newer load.
    if (!self || generation != m_generation)
        co_return;
    if (loaded)
        m_rules.reset(rowsFor(*loaded));
    // After a failed load the list stays empty and ready stays false, which makes save() refuse to
    // send that empty list.
    setState(false, loaded.has_value(), m_busy);
}

void OverrideEditor::submitSave() {
    QPointer<OverrideEditor> self(this);
    // The pointer and the task are parameters, not captures: parameters live in the coroutine's
    // frame, while the lambda object is gone once this statement ends. A save that is refused also
    // reports finished(false).
    core::fireAndForget(
        [](QPointer<OverrideEditor> self, QCoro::Task<bool> saving) -> QCoro::Task<> {
            const bool saved = co_await saving;
            if (self)
                emit self->finished(saved);
        }(self, save()),
        lcChat, "[app] saving permission rules");
}

QCoro::Task<bool> OverrideEditor::save() {
    QPointer<OverrideEditor> self(this);
    if (m_busy || !m_ready || !m_surfaceKind)
        co_return false;
    // The server id and rules are copied before the wait, so switching servers meanwhile does not
    // change which structure is reloaded afterwards.
    const QString serverId = m_serverId;
    const QList<PermissionOverride> rules = rulesToSave();
    // Set before the request starts, so a second save is turned away at the check above.
    setState(m_loading, m_ready, true);
    QCoro::Task<> request = *m_surfaceKind == SurfaceKind::Category
                                ? m_api.replaceCategoryPermissions(serverId, m_surfaceId, rules)
                                : m_api.replaceChannelPermissions(serverId, m_surfaceId, rules);
    QCoro::Task<bool> writing =
        awaitWrite(std::move(request), {m_toasts, m_localizer, "saving permission rules",
                                        QStringLiteral("serverSettings.permissionsUpdateFailed")});
    const bool saved = co_await writing;
    // Without the editor only the result can be handed back; every step below uses its members.
    if (!self)
        co_return saved;
    // Reads loading and ready afresh, since another surface may have been loaded while the write
    // ran.
    setState(m_loading, m_ready, false);
    if (!saved)
        co_return false;
    m_toasts.success(
        m_localizer.translate(QStringLiteral("serverSettings.permissions.updateSuccess")));
    // Busy is already off, so a new save may start during the reload, but the caller gets its
    // result only after it. No member is used after this wait, so self needs no second test.
    co_await m_structure.reload(serverId);
    co_return true;
}

} // namespace parlevo::chat
