#pragma once

#include <QJsonArray>
#include <QJsonValue>

namespace devservice {

class HubConnection;
class HubServer;

// The methods clients invoke; each checks that the caller may join or act
// on what it names, and throws HubMethodError otherwise.
QJsonValue invokeHubMethod(HubServer& hub, HubConnection& connection, const QString& target,
                           const QJsonArray& arguments);

} // namespace devservice
