/*
 * Cuts complete records out of a receive buffer and writes JSON messages with the same terminator.
 */
#include "common/signalr/SignalrFraming.h"

#include <QJsonDocument>

namespace parlevo::signalr {

QList<QByteArray> takeRecords(QByteArray& buffer) {
    QList<QByteArray> records;
    qsizetype start = 0;
    for (qsizetype end = buffer.indexOf(recordSeparator); end >= 0;
         end = buffer.indexOf(recordSeparator, start)) {
        records.append(buffer.mid(start, end - start));
        start = end + 1;
    }
    // An unfinished tail waits for the next call: with "|" as separator, "a|b|c" yields a and b
    // and leaves c.
    buffer.remove(0, start);
    return records;
}

QByteArray frame(const QJsonObject& message) {
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    bytes.append(recordSeparator);
    return bytes;
}

} // namespace parlevo::signalr
