#pragma once

#include <QDateTime>
#include <QString>

namespace devservice {

// Identifiers are 36-character UUID strings, the form that mention tokens
// in message content expect.
QString newId();
bool looksLikeId(const QString& value);

QString isoTime(const QDateTime& time);
QString nowIso();
QDateTime parseIso(const QString& text);

} // namespace devservice
