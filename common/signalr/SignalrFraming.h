#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

namespace parlevo::signalr {

// Every JSON hub message ends with this byte; a WebSocket frame may carry
// part of a message or several.
inline constexpr char recordSeparator = '\x1e';

enum MessageType {
    Invocation = 1,
    StreamItem = 2,
    Completion = 3,
    StreamInvocation = 4,
    CancelInvocation = 5,
    Ping = 6,
    Close = 7,
};

// Removes every complete record from the front of the buffer; a partial
// record stays for the next frame.
QList<QByteArray> takeRecords(QByteArray& buffer);

// The message as compact JSON followed by the record separator.
QByteArray frame(const QJsonObject& message);

} // namespace parlevo::signalr
