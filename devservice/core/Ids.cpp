/*
 * Makes and recognises textual UUIDs and converts times to and from ISO text.
 */
#include "devservice/core/Ids.h"

#include <QUuid>

namespace devservice {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool looksLikeId(const QString& value) {
    // 32 digits and four hyphens make 36 characters; where the hyphens stand is not checked.
    if (value.size() != 36)
        return false;
    for (const QChar c : value) {
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F')) || c == QLatin1Char('-')))
            return false;
    }
    return true;
}

// Converting to UTC first gives the texts one common zone, whatever zone the argument has.
QString isoTime(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString nowIso() {
    return isoTime(QDateTime::currentDateTimeUtc());
}

QDateTime parseIso(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace devservice
