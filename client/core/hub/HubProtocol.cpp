/*
 * Builds the framed JSON records a SignalR client sends and reads the ones it receives. The
 * handshake answer carries no type field, so the first record belongs to handshakeError and the
 * later ones to parse. Both work on a single record already cut from the stream, and both report
 * bad input through their result instead of throwing.
 */
#include "client/core/hub/HubProtocol.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace parlevo::core::hubprotocol {
namespace {

using signalr::frame;

// JSON that parses but is an array counts as a failure too, so callers can look up keys at once.
std::optional<QJsonObject> objectOf(const QByteArray& record) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(record, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

QByteArray handshakeRequest() {
    return frame(QJsonObject{{QStringLiteral("protocol"), QStringLiteral("json")},
                             {QStringLiteral("version"), 1}});
}

QByteArray invocation(const QString& invocationId, const QString& target,
                      const QJsonArray& arguments) {
    return frame(QJsonObject{{QStringLiteral("type"), Invocation},
                             {QStringLiteral("invocationId"), invocationId},
                             {QStringLiteral("target"), target},
                             {QStringLiteral("arguments"), arguments}});
}

QByteArray ping() {
    return frame(QJsonObject{{QStringLiteral("type"), Ping}});
}

QByteArray close() {
    return frame(QJsonObject{{QStringLiteral("type"), Close}});
}

// A broken answer and a refusal both return a reason; only the broken one sets valid to false. It
// is written on every call, so it must point to a bool.
std::optional<QString> handshakeError(const QByteArray& record, bool* valid) {
    const std::optional<QJsonObject> object = objectOf(record);
    *valid = object.has_value();
    if (!object)
        return QStringLiteral("Handshake response was not valid JSON.");
    const QJsonValue error = object->value(QStringLiteral("error"));
    // {} and a null error both mean accepted. An empty error string is still a refusal, so test
    // whether the result holds a value, not whether its text is empty.
    if (error.isUndefined() || error.isNull())
        return std::nullopt;
    return error.isString() ? error.toString() : QStringLiteral("Handshake was refused.");
}

Message parse(const QByteArray& record) {
    const std::optional<QJsonObject> object = objectOf(record);
    if (!object)
        return InvalidMessage{QStringLiteral("A message was not a JSON object.")};
    const QJsonValue type = object->value(QStringLiteral("type"));
    if (!type.isDouble())
        return InvalidMessage{QStringLiteral("A message had no type.")};
    // toInt() gives 0 for a number that is not whole, such as 1.5; SignalR has no type 0, so it
    // ends as unknown.
    switch (type.toInt()) {
    case Invocation: {
        const QJsonValue target = object->value(QStringLiteral("target"));
        const QJsonValue arguments = object->value(QStringLiteral("arguments"));
        // Arguments may be left out, and toArray() then gives an empty list; any other kind than
        // an array, null included, is refused.
        if (!target.isString() || target.toString().isEmpty() ||
            !(arguments.isArray() || arguments.isUndefined()))
            return InvalidMessage{QStringLiteral("An invocation was malformed.")};
        return EventMessage{target.toString(), arguments.toArray()};
    }
    case Completion: {
        const QJsonValue id = object->value(QStringLiteral("invocationId"));
        const QJsonValue error = object->value(QStringLiteral("error"));
        if (!id.isString() || !(error.isUndefined() || error.isNull() || error.isString()))
            return InvalidMessage{QStringLiteral("A completion was malformed.")};
        // A missing result stays an undefined value, which keeps it apart from a result sent as
        // null.
        CompletionMessage completion{id.toString(), std::nullopt,
                                     object->value(QStringLiteral("result"))};
        // A null error leaves the field empty, just like a missing one, so a set error means the
        // call failed.
        if (error.isString())
            completion.error = error.toString();
        return completion;
    }
    case Ping:
        return PingMessage{};
    case Close: {
        const QJsonValue error = object->value(QStringLiteral("error"));
        // Only a JSON true allows reconnecting; a missing field or the text "true" reads as false.
        // A missing error becomes an empty string.
        return CloseMessage{error.toString(),
                            object->value(QStringLiteral("allowReconnect")).toBool(false)};
    }
    case StreamItem:
    case StreamInvocation:
    case CancelInvocation:
        return IgnoredMessage{};
    default:
        return InvalidMessage{QStringLiteral("A message had an unknown type.")};
    }
}

} // namespace parlevo::core::hubprotocol
