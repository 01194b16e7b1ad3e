#pragma once

#include <QList>
#include <QString>

namespace parlevo::catalogue::testing {

struct KeyUse {
    QString key;
    qsizetype offset = 0; // where the call starts in the source
};

// Keys looked up with a literal, in the forms the client uses:
// translate(QStringLiteral("key") / u"key" ...), getErrorMessage(failure,
// QStringLiteral("key") / u"key" ...) in C++, and I18n.t("key" ...) in QML.
// A key built at run time ("prefix." + code) is not a literal and is skipped.
QList<KeyUse> keysUsedIn(const QString& source, bool qml);

// The QML lookups whose key is not one literal but an expression put
// together at run time (I18n.t("prefix." + name)); `key` holds the
// expression as written, spaces and line breaks folded to one space.
QList<KeyUse> keyExpressionsIn(const QString& qmlSource);

} // namespace parlevo::catalogue::testing
