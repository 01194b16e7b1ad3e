/*
 * Maps the language preference and system tag to one of the two interface languages, and each
 * language to its tag and short code.
 */
#include "client/core/i18n/UiLocale.h"

namespace parlevo::core {

UiLocale resolveLocale(const QString& preference, const std::optional<QString>& systemTag) {
    if (preference == u"en")
        return UiLocale::En;
    if (preference == u"tr")
        return UiLocale::Tr;
    // Reached for `system` and for unknown preferences alike. Lower-casing makes a tag such as
    // `EN_us` count as English.
    const QString tag = systemTag.value_or(QString()).trimmed().toLower();
    return tag.startsWith(u"en") ? UiLocale::En : UiLocale::Tr;
}

QString localeTag(UiLocale locale) {
    return locale == UiLocale::En ? QStringLiteral("en-US") : QStringLiteral("tr-TR");
}

QString localeCode(UiLocale locale) {
    return locale == UiLocale::En ? QStringLiteral("en") : QStringLiteral("tr");
}

} // namespace parlevo::core
