/*
 * Builds the JSON records the service sends to hub clients and passes each through the shared
 * framing. An empty error means success in a handshake response and is left out of a Close, while
 * a completion carries either a result or an error, depending on which function made it.
 */
#include "devservice/hub/HubProtocol.h"

namespace devservice::hubprotocol {

QByteArray handshakeResponse(const QString& error) {
    return frame(error.isEmpty() ? QJsonObject() : QJsonObject{{"error", error}});
}

QByteArray invocation(const QString& target, const QJsonArray& arguments) {
    return frame({{"type", Invocation}, {"target", target}, {"arguments", arguments}});
}

QByteArray completion(const QString& invocationId, const QJsonValue& result) {
    return frame({{"type", Completion}, {"invocationId", invocationId}, {"result", result}});
}

QByteArray completionError(const QString& invocationId, const QString& error) {
    return frame({{"type", Completion}, {"invocationId", invocationId}, {"error", error}});
}

QByteArray ping() {
    return frame({{"type", Ping}});
}

// allowReconnect is written only when true; a client that finds no such field has to take it as
// false.
QByteArray close(const QString& error, bool allowReconnect) {
    QJsonObject message{{"type", Close}};
    if (!error.isEmpty())
        message.insert("error", error);
    if (allowReconnect)
        message.insert("allowReconnect", true);
    return frame(message);
}

} // namespace devservice::hubprotocol
