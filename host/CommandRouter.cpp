/*
 * Finds commands by name, checks their JSON arguments against the declared types and runs the
 * registered handler as a coroutine. Each invocation is validated first, so a handler starts only
 * with its declared keys present and of the right type; a refusal comes back as an outcome with a
 * readable message. Permission for a named operation is a separate question, answered from the
 * permission set.
 */
#include "host/CommandRouter.h"

#include <QJsonArray>

namespace parlevo::host {

namespace {

QString typeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("boolean");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("undefined");
}

// The texts carry their article because validate puts them into "expected ..., got ...".
QString expectedName(ArgumentType type) {
    switch (type) {
    case ArgumentType::String:
        return QStringLiteral("a string");
    case ArgumentType::Boolean:
        return QStringLiteral("a boolean");
    case ArgumentType::StringMap:
        return QStringLiteral("an object of strings");
    case ArgumentType::ByteArray:
        return QStringLiteral("an array of bytes (0 to 255)");
    }
    return {};
}

// JSON has a single number type, so a byte is recognised by its value: 255 passes, 256 and -1 fail
// the range, and 12.5 fails because the cast makes it 12. The range is tested first, so the cast
// only sees values that an int can hold.
bool isByte(const QJsonValue& v) {
    if (!v.isDouble()) {
        return false;
    }
    const double d = v.toDouble();
    return d >= 0 && d <= 255 && d == static_cast<double>(static_cast<int>(d));
}

// Contents are checked as well as the container: one value that is not a string refuses the whole
// map. An empty object or array passes, since all_of holds for an empty range.
bool matches(const QJsonValue& value, ArgumentType type) {
    switch (type) {
    case ArgumentType::String:
        return value.isString();
    case ArgumentType::Boolean:
        return value.isBool();
    case ArgumentType::StringMap: {
        if (!value.isObject()) {
            return false;
        }
        const QJsonObject object = value.toObject();
        return std::all_of(object.begin(), object.end(),
                           [](const QJsonValue& v) { return v.isString(); });
    }
    case ArgumentType::ByteArray: {
        if (!value.isArray()) {
            return false;
        }
        const QJsonArray array = value.toArray();
        return std::all_of(array.begin(), array.end(),
                           [](const QJsonValue& v) { return isByte(v); });
    }
    }
    return false;
}

} // namespace

QString commandNotFoundMessage(const QString& name) {
    return QStringLiteral("command %1 not found").arg(name);
}

// The command is the first parameter, but the text names the key first. All three go in with one
// arg call, so a marker such as %1 inside a value is not replaced in turn.
QString invalidArgumentMessage(const QString& command, const QString& key, const QString& detail) {
    return QStringLiteral("invalid args `%1` for command `%2`: %3").arg(key, command, detail);
}

QString notPermittedMessage(const QString& operation) {
    return QStringLiteral("%1 not allowed: the operation is not in the window's permission set")
        .arg(operation);
}

// Expects a value that matches ArgumentType::ByteArray. Otherwise numbers are cut to their low
// eight bits, so 256 would become 0, and a value that is no array gives no bytes. The step through
// unsigned char keeps 200 as the byte 0xC8 whether or not char is signed.
QByteArray bytesFromJson(const QJsonValue& value) {
    const QJsonArray array = value.toArray();
    QByteArray out;
    out.reserve(array.size());
    for (const auto& v : array) {
        out.append(static_cast<char>(static_cast<unsigned char>(v.toInt())));
    }
    return out;
}

CommandRouter::CommandRouter(PermissionSet permissions)
    : m_permissions(std::move(permissions)) {}

// Adding a name again replaces the earlier command. Each listed argument is required, as validate
// refuses a call that lacks one.
void CommandRouter::add(const QString& name, QList<ArgumentSpec> arguments,
                        CommandHandler handler) {
    m_commands.insert(name, Command{std::move(arguments), std::move(handler)});
}

std::optional<CommandFailure> CommandRouter::validate(const QString& name,
                                                      const QJsonValue& arguments) const {
    const auto it = m_commands.constFind(name);
    if (it == m_commands.constEnd()) {
        return CommandFailure{CommandFailure::Kind::NotFound, commandNotFoundMessage(name)};
    }
    // Null and undefined count as no arguments: toObject below makes an empty object of them, so a
    // command without declared arguments accepts them and any other reports its first missing key.
    if (!arguments.isObject() && !(arguments.isNull() || arguments.isUndefined())) {
        return CommandFailure{
            CommandFailure::Kind::InvalidArguments,
            invalidArgumentMessage(
                name, QStringLiteral("args"),
                QStringLiteral("expected an object, got %1").arg(typeName(arguments)))};
    }
    const QJsonObject object = arguments.toObject();
    // Checked in the declared order, and the first failure is the one reported. Keys that are not
    // declared reach the handler unchecked, so a handler that reads an optional key has to test it
    // itself.
    for (const auto& spec : it->arguments) {
        const QJsonValue value = object.value(spec.name);
        // Only an absent key is undefined. A key present with null goes on to the type check and
        // fails there, for example with "expected a string, got null".
        if (value.isUndefined()) {
            return CommandFailure{
                CommandFailure::Kind::InvalidArguments,
                invalidArgumentMessage(
                    name, spec.name,
                    QStringLiteral("command %1 missing required key %2").arg(name, spec.name))};
        }
        if (!matches(value, spec.type)) {
            return CommandFailure{
                CommandFailure::Kind::InvalidArguments,
                invalidArgumentMessage(name, spec.name,
                                       QStringLiteral("expected %1, got %2")
                                           .arg(expectedName(spec.type), typeName(value)))};
        }
    }
    return std::nullopt;
}

// The parameters are taken by value so that they live in the coroutine's frame; a reference could
// outlast the caller's object once the handler suspends.
QCoro::Task<CommandOutcome> CommandRouter::invoke(QString name, QJsonValue arguments) {
    // Nothing suspends between this check and the lookup below, so the command found here is still
    // there when its handler is copied.
    if (auto refusal = validate(name, arguments)) {
        co_return CommandOutcome::refusal(refusal->kind, refusal->message);
    }
    // Copy the handler: a command may be replaced while this one is suspended.
    const CommandHandler handler = m_commands.value(name).handler;
    co_return co_await handler(arguments.toObject());
}

// As with validate, no value means go ahead; a failure carries the text to show.
std::optional<CommandFailure> CommandRouter::authorizeFacility(const QString& operation) const {
    if (m_permissions.allows(operation)) {
        return std::nullopt;
    }
    return CommandFailure{CommandFailure::Kind::NotPermitted, notPermittedMessage(operation)};
}

} // namespace parlevo::host
