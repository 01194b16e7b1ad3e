#pragma once

#include "common/signalr/SignalrFraming.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace parlevo::core::hubprotocol {

using parlevo::signalr::recordSeparator;
using parlevo::signalr::takeRecords;
using enum parlevo::signalr::MessageType;

QByteArray handshakeRequest();
QByteArray invocation(const QString& invocationId, const QString& target,
                      const QJsonArray& arguments);
QByteArray ping();
QByteArray close();

// The answer to the handshake: empty when accepted, else the reason.
std::optional<QString> handshakeError(const QByteArray& record, bool* valid);

struct EventMessage {
    QString target;
    QJsonArray arguments;
};
struct CompletionMessage {
    QString invocationId;
    std::optional<QString> error;
    QJsonValue result;
};
struct PingMessage {};
struct CloseMessage {
    QString error;
    bool allowReconnect = false;
};
// Message kinds a client has no use for (stream items, cancellations).
struct IgnoredMessage {};
struct InvalidMessage {
    QString reason;
};

using Message = std::variant<EventMessage, CompletionMessage, PingMessage, CloseMessage,
                             IgnoredMessage, InvalidMessage>;

// Reads one record after the handshake; anything that breaks the protocol is
// an InvalidMessage rather than a partly filled one.
Message parse(const QByteArray& record);

} // namespace parlevo::core::hubprotocol
