#include "devservice/hub/HubProtocol.h"

#include <QJsonDocument>

namespace devservice::hubprotocol {

QList<QByteArray> takeRecords(QByteArray& buffer) {
    QList<QByteArray> records;
    qsizetype start = 0;
    for (qsizetype end = buffer.indexOf(recordSeparator); end >= 0;
         end = buffer.indexOf(recordSeparator, start)) {
        records.append(buffer.mid(start, end - start));
        start = end + 1;
    }
    buffer.remove(0, start);
    return records;
}

QByteArray frame(const QJsonObject& message) {
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + recordSeparator;
}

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

QByteArray close(const QString& error, bool allowReconnect) {
    QJsonObject message{{"type", Close}};
    if (!error.isEmpty())
        message.insert("error", error);
    if (allowReconnect)
        message.insert("allowReconnect", true);
    return frame(message);
}

} // namespace devservice::hubprotocol
