/*
 * Shared checks that turn bad names, bad limits and rank violations into the same error answers
 * across routes.
 */
#include "devservice/routes/RouteHelpers.h"

#include "devservice/http/JsonBody.h"
#include "devservice/http/ServiceError.h"

#include <algorithm>

namespace devservice {

QString requireName(const JsonBody& body, const QString& field, int maxLength,
                    const QString& code) {
    // A missing, null or non-string value is reported as an invalid field, apart from the caller's
    // own code for a bad name.
    if (!body.object().value(field).isString())
        body.invalid(field);
    const QString name = body.string(field).trimmed();
    const bool control = std::any_of(name.cbegin(), name.cend(),
                                     [](QChar c) { return c.category() == QChar::Other_Control; });
    // The length is taken after trimming and counts UTF-16 units, so a character outside the basic
    // plane uses two.
    if (name.isEmpty() || name.size() > maxLength || control)
        badRequest(code, QStringLiteral("The name must be 1 to %1 characters.").arg(maxLength),
                   QJsonObject{{"field", field}, {"maxLength", maxLength}});
    return name;
}

int queryLimit(const QString& text, int fallback, int max, const QString& code, int min) {
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    // Out-of-range values are refused, not clamped: with a maximum of 200, 201 fails, as do 0
    // under the default minimum and "abc". The fallback itself is not checked.
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max)
        badRequest(code, QStringLiteral("The limit is out of range."),
                   QJsonObject{{"min", min}, {"max", max}});
    return value;
}

void roleHierarchyViolation() {
    forbidden(QStringLiteral("roles.hierarchy_violation"),
              QStringLiteral("That role or member is not below your highest role."));
}

} // namespace devservice
