/*
 * Keeps a server's permission rules editor pointed at one category or channel and turns edits of a
 * row into a replaced rule. Structure changes, mode switches and server changes all run through
 * refreshSurfaces, which keeps the chosen id while it is still listed and otherwise loads the
 * first surface or clears the editor. Row edits copy the rule out of the inherited row model,
 * change the copy and put it back through rowFor, so the row is rebuilt from its rule.
 */
#include "client/chat/roles/ServerOverrideEditor.h"

#include "client/chat/ServerStore.h"

#include <algorithm>

namespace parlevo::chat {

ServerOverrideEditor::ServerOverrideEditor(Services services, QObject* parent)
    : OverrideEditor(services, MemberLabels::DisplayName, parent) {
    connect(&services.servers, &ServerStore::channelsChanged, this,
            [this](const QString& serverId) {
                if (serverId == this->serverId())
                    refreshSurfaces();
            });
    // Clearing the id first makes the refresh load the new server's first surface instead of
    // keeping the old choice.
    connect(this, &OverrideEditor::serverChanged, this, [this] {
        m_surfaceId.clear();
        refreshSurfaces();
    });
}

void ServerOverrideEditor::setShowsChannels(bool channels) {
    if (channels == m_channels)
        return;
    m_channels = channels;
    // The old choice belongs to the other kind of surface, so it is dropped before the list is
    // read again.
    m_surfaceId.clear();
    refreshSurfaces();
}

QList<OverrideSurface> ServerOverrideEditor::surfaceList() const {
    return overrideSurfaces(m_channels ? SurfaceKind::Channel : SurfaceKind::Category,
                            servers().categories(serverId()), servers().channels(serverId()),
                            comparator());
}

QList<OverrideSurfaceChoice> ServerOverrideEditor::surfaces() const {
    QList<OverrideSurfaceChoice> choices;
    for (const OverrideSurface& surface : surfaceList())
        choices.append({surface.id, surface.label});
    return choices;
}

void ServerOverrideEditor::refreshSurfaces() {
    const QList<OverrideSurface> listed = surfaceList();
    // A surface that is still listed is not loaded again. The signal goes out regardless, since
    // labels or the list around it may differ.
    const bool kept = std::any_of(listed.cbegin(), listed.cend(),
                                  [this](const OverrideSurface& s) { return s.id == m_surfaceId; });
    if (!kept) {
        m_surfaceId = listed.isEmpty() ? QString() : listed.first().id;
        if (m_surfaceId.isEmpty())
            clearSurface();
        else
            load(listed.first().kind, m_surfaceId);
    }
    emit surfacesChanged();
}

void ServerOverrideEditor::selectSurface(const QString& id) {
    if (id == m_surfaceId)
        return;
    // Only ids in the current list are accepted, and the list also supplies the kind that load
    // needs; an unknown id changes nothing.
    for (const OverrideSurface& surface : surfaceList()) {
        if (surface.id != id)
            continue;
        m_surfaceId = id;
        load(surface.kind, id);
        emit surfacesChanged();
        return;
    }
}

std::optional<QString> ServerOverrideEditor::firstRoleId() const {
    const QList<TargetChoice> roles = roleChoices();
    return roles.isEmpty() ? std::nullopt : std::optional(roles.first().id);
}

std::optional<QString> ServerOverrideEditor::firstMemberId() const {
    const QList<TargetChoice> members = memberChoices();
    return members.isEmpty() ? std::nullopt : std::optional(members.first().id);
}

void ServerOverrideEditor::newRule() {
    if (isReady())
        rules()->append(rowFor(newRoleRule(firstRoleId())));
}

void ServerOverrideEditor::setTargetType(int row, Target type) {
    if (row < 0 || row >= rules()->rowCount())
        return;
    // The cast goes by numeric value, so Target and OverrideTarget have to keep matching values.
    const auto target = static_cast<OverrideTarget>(type);
    PermissionOverride rule = rules()->rows().at(row).rule;
    if (rule.targetType == target)
        return;
    rules()->replace(row,
                     rowFor(retarget(std::move(rule), target, firstRoleId(), firstMemberId())));
}

void ServerOverrideEditor::setTarget(int row, const QString& targetId) {
    if (row < 0 || row >= rules()->rowCount())
        return;
    PermissionOverride rule = rules()->rows().at(row).rule;
    // A rule for everyone has no target id, so the last branch leaves its row alone.
    if (rule.targetType == OverrideTarget::Role)
        rule.targetRoleId = targetId;
    else if (rule.targetType == OverrideTarget::Member)
        rule.targetUserId = targetId;
    else
        return;
    rules()->replace(row, rowFor(std::move(rule)));
}

void ServerOverrideEditor::cyclePill(int row, int catalogueIndex) {
    const QString permission = permissionAt(catalogueIndex);
    if (row < 0 || row >= rules()->rowCount() || permission.isEmpty())
        return;
    // The chat:: prefix reaches the free function; without it the name would find this method.
    rules()->replace(row, rowFor(chat::cyclePill(rules()->rows().at(row).rule, permission)));
}

} // namespace parlevo::chat
