#pragma once

#include "client/chat/roles/OverrideEditor.h"

namespace parlevo::chat {

// The permission rules of one category or channel, opened from its menu in
// the sidebar: the everyone rule first and always kept, rules added for a
// role or a member, an allow row and a deny row of every permission per
// rule. Saving sends only the rules that set something.
class QuickOverrideEditor : public parlevo::chat::OverrideEditor {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The quick override editor belongs to the signed-in workspace.")
    Q_PROPERTY(QString surfaceName READ surfaceName NOTIFY surfaceChanged)
    Q_PROPERTY(bool category READ isCategory NOTIFY surfaceChanged)

public:
    explicit QuickOverrideEditor(Services services, QObject* parent = nullptr);

    QString surfaceName() const { return m_surfaceName; }
    bool isCategory() const { return m_category; }

    // Shows the surface of the open server and loads its rules.
    Q_INVOKABLE void open(bool category, const QString& id, const QString& name);
    // Nothing is added for a target that has a rule already.
    Q_INVOKABLE void addRoleRule(const QString& roleId);
    Q_INVOKABLE void addMemberRule(const QString& userId);
    Q_INVOKABLE void togglePill(int row, int catalogueIndex, bool allow);

signals:
    void surfaceChanged();

protected:
    QList<OverrideRuleModel::Row> rowsFor(const QList<PermissionOverride>& loaded) const override;
    QList<PermissionOverride> rulesToSave() const override;

private:
    void addRule(OverrideTarget type, const QString& targetId);

    QString m_surfaceName;
    bool m_category = false;
};

} // namespace parlevo::chat
