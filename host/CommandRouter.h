#pragma once

#include "host/CommandOutcome.h"
#include "host/PermissionSet.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <qcorotask.h>

#include <functional>

namespace parlevo::host {

enum class ArgumentType { String, Boolean, StringMap, ByteArray };

struct ArgumentSpec {
    QString name;
    ArgumentType type;
};

// Handlers receive arguments that already passed their specs.
using CommandHandler = std::function<QCoro::Task<CommandOutcome>(QJsonObject)>;

// The client's door to the host: named commands with one JSON object of
// camel-case arguments, and the facility operations of the permission set.
class CommandRouter {
public:
    explicit CommandRouter(PermissionSet permissions = PermissionSet::mainWindow());

    void add(const QString& name, QList<ArgumentSpec> arguments, CommandHandler handler);
    bool has(const QString& name) const { return m_commands.contains(name); }
    QStringList names() const { return m_commands.keys(); }

    // Unknown names and bad arguments are refused before any handler runs.
    QCoro::Task<CommandOutcome> invoke(QString name, QJsonValue arguments);

    // Refused with a permission error unless the operation is granted.
    std::optional<CommandFailure> authorizeFacility(const QString& operation) const;

    // The argument check on its own, for tests and for synchronous callers.
    std::optional<CommandFailure> validate(const QString& name, const QJsonValue& arguments) const;

private:
    struct Command {
        QList<ArgumentSpec> arguments;
        CommandHandler handler;
    };
    QHash<QString, Command> m_commands;
    PermissionSet m_permissions;
};

// The standard refusal texts.
QString commandNotFoundMessage(const QString& name);
QString invalidArgumentMessage(const QString& command, const QString& key, const QString& detail);
QString notPermittedMessage(const QString& operation);

// fileBytes-style arguments: an array of integers 0 to 255.
QByteArray bytesFromJson(const QJsonValue& value);

} // namespace parlevo::host
