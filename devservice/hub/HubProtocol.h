#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace devservice::hubprotocol {

// SignalR JSON hub protocol: every message is one JSON text followed by the
// record separator 0x1E.
inline constexpr char recordSeparator = '\x1e';

enum MessageType {
    Invocation = 1,
    StreamItem = 2,
    Completion = 3,
    StreamInvocation = 4,
    CancelInvocation = 5,
    Ping = 6,
    Close = 7
};

// Removes the complete records from the front of `buffer` and returns them;
// a partial record stays for the next read.
QList<QByteArray> takeRecords(QByteArray& buffer);

QByteArray frame(const QJsonObject& message);
QByteArray handshakeResponse(const QString& error = {});
QByteArray invocation(const QString& target, const QJsonArray& arguments);
QByteArray completion(const QString& invocationId, const QJsonValue& result);
QByteArray completionError(const QString& invocationId, const QString& error);
QByteArray ping();
QByteArray close(const QString& error = {}, bool allowReconnect = false);

} // namespace devservice::hubprotocol
