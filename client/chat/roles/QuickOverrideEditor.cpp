/*
 * Edits the override rules of one category or channel as quick pills, on top of what
 * OverrideEditor provides. open() picks the surface and starts the load, rowsFor() turns loaded
 * rules into rows, the add and toggle calls change those rows, and rulesToSave() reads the rules
 * back from them.
 */
#include "client/chat/roles/QuickOverrideEditor.h"

#include "client/chat/ServerStore.h"

namespace parlevo::chat {

QuickOverrideEditor::QuickOverrideEditor(Services services, QObject* parent)
    : OverrideEditor(services, MemberLabels::Nickname, parent) {}

void QuickOverrideEditor::open(bool category, const QString& id, const QString& name) {
    // The server is set before load(), which is given only the kind and id of the surface.
    setServerId(servers().activeServerIdText());
    m_category = category;
    m_surfaceName = name;
    emit surfaceChanged();
    load(category ? SurfaceKind::Category : SurfaceKind::Channel, id);
}

QList<OverrideRuleModel::Row>
QuickOverrideEditor::rowsFor(const QList<PermissionOverride>& loaded) const {
    QList<OverrideRuleModel::Row> rows;
    for (const PermissionOverride& rule : quickRules(loaded))
        rows.append(rowFor(rule, rule.targetType != OverrideTarget::Everyone));
    return rows;
}

QList<PermissionOverride> QuickOverrideEditor::rulesToSave() const {
    return rulesWithPermissions(rules()->rules());
}

void QuickOverrideEditor::addRoleRule(const QString& roleId) {
    addRule(OverrideTarget::Role, roleId);
}

void QuickOverrideEditor::addMemberRule(const QString& userId) {
    addRule(OverrideTarget::Member, userId);
}

void QuickOverrideEditor::addRule(OverrideTarget type, const QString& targetId) {
    // An empty id, a target that has a rule already or an editor that is not ready leaves the rows
    // as they are.
    if (!isReady() || targetId.isEmpty() || hasRuleFor(rules()->rules(), type, targetId))
        return;
    rules()->append(rowFor(emptyRule(type, targetId)));
}

void QuickOverrideEditor::togglePill(int row, int catalogueIndex, bool allow) {
    const QString permission = permissionAt(catalogueIndex);
    if (row < 0 || row >= rules()->rowCount() || permission.isEmpty())
        return;
    // The pill is changed on a copy, which reaches the model only through replace().
    OverrideRuleModel::Row next = rules()->rows().at(row);
    next.rule = toggleQuickPill(std::move(next.rule), permission, allow);
    rules()->replace(row, std::move(next));
}

} // namespace parlevo::chat
