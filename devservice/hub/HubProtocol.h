#pragma once

#include "common/signalr/SignalrFraming.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace devservice::hubprotocol {

// The messages the service sends, framed as every peer of the hub frames them.
using parlevo::signalr::frame;
using parlevo::signalr::recordSeparator;
using parlevo::signalr::takeRecords;
using enum parlevo::signalr::MessageType;

QByteArray handshakeResponse(const QString& error = {});
QByteArray invocation(const QString& target, const QJsonArray& arguments);
QByteArray completion(const QString& invocationId, const QJsonValue& result);
QByteArray completionError(const QString& invocationId, const QString& error);
QByteArray ping();
QByteArray close(const QString& error = {}, bool allowReconnect = false);

} // namespace devservice::hubprotocol
