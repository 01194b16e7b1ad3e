#pragma once

#include "client/core/i18n/UiLocale.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
class DateFormat;
class RelativeDateTimeFormatter;
namespace number {
class LocalizedNumberFormatter;
}
U_NAMESPACE_END

namespace parlevo::core {

// How a date or time is written, as ICU skeletons (for example "ddMMMMy").
struct DateOptions {
    QString skeleton;
    static DateOptions date() { return {QStringLiteral("ddMMMMy")}; }
    static DateOptions shortDate() { return {QStringLiteral("ddMMM")}; }
    static DateOptions time() { return {QStringLiteral("jjmm")}; }
};

struct NumberOptions {
    int minimumFractionDigits = 0;
    int maximumFractionDigits = 3;
};

// ISO 8601 text (with or without milliseconds and zone) as a time point.
std::optional<QDateTime> parseDateValue(const QString& value);

// Dates, numbers, relative times, sorting and lower-casing through ICU, in the
// language's formatting tag. Formatters are created once per locale and
// options and kept for the run: sorting long lists calls compareText often.
class LocaleFormatter {
public:
    LocaleFormatter();
    ~LocaleFormatter();
    LocaleFormatter(const LocaleFormatter&) = delete;
    LocaleFormatter& operator=(const LocaleFormatter&) = delete;

    QString formatDate(UiLocale locale, const QDateTime& value, const DateOptions& options);
    // Medium date and short time.
    QString formatDateTime(UiLocale locale, const QDateTime& value);
    QString formatNumber(UiLocale locale, double number, const NumberOptions& options = {});
    // The relative phrase for value against now; see formatRelativeTime of the
    // localiser for the thresholds.
    QString formatRelative(UiLocale locale, double amount, int unit);
    // Base strength (case and accents ignored) and numeric ordering.
    int compareText(UiLocale locale, const QString& a, const QString& b);
    QString lowerCaseText(UiLocale locale, const QString& text);

private:
    icu::DateFormat* dateFormat(UiLocale locale, const QString& skeleton);
    icu::Collator* collator(UiLocale locale);

    QHash<QString, std::shared_ptr<icu::DateFormat>> m_dateFormats;
    QHash<int, std::shared_ptr<icu::Collator>> m_collators;
    QHash<int, std::shared_ptr<icu::RelativeDateTimeFormatter>> m_relativeFormats;
    QHash<QString, std::shared_ptr<icu::number::LocalizedNumberFormatter>> m_numberFormats;
};

} // namespace parlevo::core
