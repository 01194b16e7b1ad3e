#pragma once

#include <QString>
#include <QVariantMap>

namespace parlevo::core {

// Fills every "{name}" (letters, digits, underscores) with its parameter as
// text. A missing count-like parameter of the key shows 0, any other missing
// parameter shows nothing.
QString fillTemplate(const QString& key, const QString& text, const QVariantMap& parameters);

// Whether the key's template shows 0 for the parameter when it is missing.
bool isCountLikeParameter(const QString& key, const QString& parameter);

} // namespace parlevo::core
