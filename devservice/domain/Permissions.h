#pragma once

#include <QSet>
#include <QStringList>

namespace devservice::permissions {

inline const QString Administrator = QStringLiteral("Administrator");
inline const QString ManageServerSettings = QStringLiteral("ManageServerSettings");
inline const QString CreateChannels = QStringLiteral("CreateChannels");
inline const QString EditChannels = QStringLiteral("EditChannels");
inline const QString DeleteChannels = QStringLiteral("DeleteChannels");
inline const QString ManageChannelOrder = QStringLiteral("ManageChannelOrder");
inline const QString ManageRoles = QStringLiteral("ManageRoles");
inline const QString MoveMembers = QStringLiteral("MoveMembers");
inline const QString ManageMessages = QStringLiteral("ManageMessages");
inline const QString ViewChannel = QStringLiteral("ViewChannel");
inline const QString SendMessages = QStringLiteral("SendMessages");
inline const QString ReadMessageHistory = QStringLiteral("ReadMessageHistory");
inline const QString Connect = QStringLiteral("Connect");
inline const QString Speak = QStringLiteral("Speak");
inline const QString Stream = QStringLiteral("Stream");

// The 25 names in display order.
const QStringList& all();
bool isKnown(const QString& name);
// What @everyone holds in a new server.
QStringList everyoneDefaults();

// Validates a list from a request (400 on an unknown name) and returns it
// de-duplicated in display order.
QStringList parseList(const QStringList& names, const QString& field);
QStringList ordered(const QSet<QString>& names);

QString encode(const QStringList& names);
QStringList decode(const QString& stored);

} // namespace devservice::permissions
