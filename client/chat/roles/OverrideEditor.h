#pragma once

#include "client/chat/roles/OverrideRuleModel.h"
#include "client/chat/roles/OverrideRules.h"
#include "client/chat/roles/PermissionChoices.h"

#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <optional>

Q_MOC_INCLUDE("client/chat/roles/OverrideRuleModel.h")

namespace parlevo::core {
class Localizer;
class ServerApi;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::chat {

class ServerStore;
class ServerStructureLoader;

// A role or a member a rule can be for, as the editors offer them.
struct TargetChoice {
    Q_GADGET
    QML_VALUE_TYPE(targetChoice)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    // A role's colour, a member's "@username".
    Q_PROPERTY(QString secondary MEMBER secondary CONSTANT)

public:
    QString id;
    QString label;
    QString secondary;
    bool operator==(const TargetChoice&) const = default;
};

// What the two permission override editors share: the rules of one category
// or channel (the surface) loaded from the service and written back whole,
// the roles and members a rule can be for, and the rules' titles. The rules
// are a draft: they are dropped when another surface is shown.
class OverrideEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Use the quick or the server override editor.")
    Q_PROPERTY(QString serverId READ serverId WRITE setServerId NOTIFY serverChanged)
    Q_PROPERTY(parlevo::chat::OverrideRuleModel* rules READ rules CONSTANT)
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    // The surface's rules are loaded; saving is offered only then, so a
    // failed load can never clear the rules the service holds.
    Q_PROPERTY(bool ready READ isReady NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY stateChanged)
    Q_PROPERTY(
        QList<parlevo::chat::TargetChoice> roleChoices READ roleChoices NOTIFY choicesChanged)
    Q_PROPERTY(
        QList<parlevo::chat::TargetChoice> memberChoices READ memberChoices NOTIFY choicesChanged)
    Q_PROPERTY(QList<parlevo::chat::PermissionChoice> permissions READ permissions CONSTANT)
    Q_PROPERTY(QList<parlevo::chat::PermissionGroupChoice> groups READ groups CONSTANT)

public:
    struct Services {
        core::ServerApi& api;
        core::Localizer& localizer;
        core::ToastStore& toasts;
        ServerStore& servers;
        ServerStructureLoader& structure;
    };

    // How member choices are labelled: by display name, or by nickname when
    // there is one.
    enum class MemberLabels { DisplayName, Nickname };

    OverrideEditor(Services services, MemberLabels memberLabels, QObject* parent = nullptr);

    QString serverId() const { return m_serverId; }
    void setServerId(const QString& serverId);
    OverrideRuleModel* rules() { return &m_rules; }
    const OverrideRuleModel* rules() const { return &m_rules; }
    bool isLoading() const { return m_loading; }
    bool isReady() const { return m_ready; }
    bool isBusy() const { return m_busy; }
    QList<TargetChoice> roleChoices() const;
    QList<TargetChoice> memberChoices() const;
    QList<PermissionChoice> permissions() const { return m_permissions; }
    QList<PermissionGroupChoice> groups() const { return permissionGroupChoices(); }

    Q_INVOKABLE void removeRule(int row);
    Q_INVOKABLE void submitSave();
    QCoro::Task<bool> save();

signals:
    void serverChanged();
    void stateChanged();
    void choicesChanged();
    // A save ended.
    void finished(bool succeeded);

protected:
    // The surface's rules as the editor lists them; none keeps the list.
    virtual QList<OverrideRuleModel::Row> rowsFor(const QList<PermissionOverride>& loaded) const;
    // The rules a save sends.
    virtual QList<PermissionOverride> rulesToSave() const;
    OverrideRuleModel::Row rowFor(PermissionOverride rule, bool removable = true) const;
    // Loads the surface's rules in place of the shown ones; a later load
    // wins over an earlier one still running.
    void load(SurfaceKind kind, const QString& id);
    void clearSurface();
    QString permissionAt(int catalogueIndex) const;
    ServerStore& servers() const { return m_servers; }
    // The interface language's collation.
    core::TextComparator comparator() const;

private:
    QCoro::Task<> fetch(SurfaceKind kind, QString id, int generation);
    void retitle();
    void setState(bool loading, bool ready, bool busy);

    core::ServerApi& m_api;
    core::Localizer& m_localizer;
    core::ToastStore& m_toasts;
    ServerStore& m_servers;
    ServerStructureLoader& m_structure;
    const MemberLabels m_memberLabels;
    const QList<PermissionChoice> m_permissions;
    OverrideRuleModel m_rules;
    QString m_serverId;
    std::optional<SurfaceKind> m_surfaceKind;
    QString m_surfaceId;
    int m_generation = 0;
    bool m_loading = false;
    bool m_ready = false;
    bool m_busy = false;
};

} // namespace parlevo::chat
