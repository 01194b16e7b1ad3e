#pragma once

#include <QString>

#include <optional>

namespace parlevo::core {

// The interface languages. Turkish is the fallback throughout.
enum class UiLocale { En, Tr };

// `system` follows the system language: English when its tag starts with
// "en", Turkish otherwise (absent tag included).
UiLocale resolveLocale(const QString& preference, const std::optional<QString>& systemTag);
// "en-US" or "tr-TR", the tag every formatter uses.
QString localeTag(UiLocale locale);
// "en" or "tr".
QString localeCode(UiLocale locale);

} // namespace parlevo::core
