/*
 * Writes dates, numbers and relative times, and compares and lower-cases text, by the rules of the
 * chosen language through ICU. Each formatting call looks up its formatter in a cache, builds it
 * on first use and converts between Qt and ICU strings around the call. Where ICU fails to format
 * or to provide a collator, a plain Qt result stands in, so callers get text or an order either
 * way. The caches are filled without locks, so one object serves one thread at a time.
 */
#include "client/core/i18n/LocaleFormatter.h"

#include "client/core/Logging.h"

#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace parlevo::core {
namespace {

// Every locale but En gets Turkish rules.
icu::Locale icuLocale(UiLocale locale) {
    return locale == UiLocale::En ? icu::Locale("en", "US") : icu::Locale("tr", "TR");
}

// Both string types hold UTF-16, so the units are copied as they are, with no decoding; the length
// counts units, not characters.
icu::UnicodeString toIcu(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Both sides count milliseconds from 1970 in UTC. The value's own offset is lost here, and ICU
// writes the time in its default time zone.
UDate toUDate(const QDateTime& value) {
    return static_cast<UDate>(value.toMSecsSinceEpoch());
}

} // namespace

// Text without a zone is read as local time, while a Z or an offset is honoured. Empty or
// unreadable text gives none.
std::optional<QDateTime> parseDateValue(const QString& value) {
    QDateTime parsed = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(value.trimmed(), Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

LocaleFormatter::LocaleFormatter() = default;
LocaleFormatter::~LocaleFormatter() = default;

// The cache owns the returned formatter, so callers must not delete it. Null means that ICU could
// not build one.
icu::DateFormat* LocaleFormatter::dateFormat(UiLocale locale, const QString& skeleton) {
    const QString cacheKey = localeTag(locale) + u'|' + skeleton;
    if (const auto it = m_dateFormats.constFind(cacheKey); it != m_dateFormats.cend())
        return it->get();
    UErrorCode status = U_ZERO_ERROR;
    std::shared_ptr<icu::DateFormat> format;
    if (skeleton.isEmpty()) {
        format.reset(icu::DateFormat::createDateTimeInstance(
            icu::DateFormat::kMedium, icu::DateFormat::kShort, icuLocale(locale)));
    } else {
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(icuLocale(locale), status));
        if (U_SUCCESS(status)) {
            // Puts the skeleton's fields in the language's own order: ddMMMMy has the month first
            // in US English and the day first in Turkish, and jj picks the 12-hour or 24-hour
            // clock.
            const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
            if (U_SUCCESS(status))
                format =
                    std::make_shared<icu::SimpleDateFormat>(pattern, icuLocale(locale), status);
        }
    }
    // createDateTimeInstance reports failure by null and the other branch by status, so both are
    // tested. The null is cached as well, which logs the warning once per key instead of on every
    // call.
    if (U_FAILURE(status) || !format) {
        qCWarning(lcI18n) << "[app] No date format for" << cacheKey;
        format.reset();
    }
    m_dateFormats.insert(cacheKey, format);
    return format.get();
}

QString LocaleFormatter::formatDate(UiLocale locale, const QDateTime& value,
                                    const DateOptions& options) {
    icu::DateFormat* format = dateFormat(locale, options.skeleton);
    if (!format)
        return value.toString(Qt::ISODate);
    icu::UnicodeString text;
    format->format(toUDate(value), text);
    return fromIcu(text);
}

QString LocaleFormatter::formatDateTime(UiLocale locale, const QDateTime& value) {
    return formatDate(locale, value, DateOptions{});
}

QString LocaleFormatter::formatNumber(UiLocale locale, double number,
                                      const NumberOptions& options) {
    // The separators keep digit pairs apart: 1 and 23 would otherwise share a key with 12 and 3.
    const QString cacheKey = localeTag(locale) + u'|' +
                             QString::number(options.minimumFractionDigits) + u'|' +
                             QString::number(options.maximumFractionDigits);
    auto it = m_numberFormats.find(cacheKey);
    if (it == m_numberFormats.end()) {
        it = m_numberFormats.insert(
            cacheKey, std::make_shared<icu::number::LocalizedNumberFormatter>(
                          icu::number::NumberFormatter::withLocale(icuLocale(locale))
                              .precision(icu::number::Precision::minMaxFraction(
                                  options.minimumFractionDigits, options.maximumFractionDigits))));
    }
    UErrorCode status = U_ZERO_ERROR;
    // ICU calls do nothing once status holds a failure, so one test covers both steps. With the
    // default options 1234.5678 becomes 1,234.568 in English and 1.234,568 in Turkish.
    const icu::UnicodeString text = (*it)->formatDouble(number, status).toString(status);
    if (U_FAILURE(status))
        return QString::number(number);
    return fromIcu(text);
}

// unit must be a value of ICU's URelativeDateTimeUnit, since it is cast straight to it. A negative
// amount lies in the past: -1 with the day unit gives "yesterday" in English.
QString LocaleFormatter::formatRelative(UiLocale locale, double amount, int unit) {
    const int cacheKey = static_cast<int>(locale);
    auto it = m_relativeFormats.find(cacheKey);
    if (it == m_relativeFormats.end()) {
        UErrorCode status = U_ZERO_ERROR;
        auto format = std::make_shared<icu::RelativeDateTimeFormatter>(
            icuLocale(locale), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
        // make_shared returns an object even when its constructor reports an error, so status
        // decides and a null is cached in its place.
        if (U_FAILURE(status))
            format.reset();
        it = m_relativeFormats.insert(cacheKey, format);
    }
    if (!*it)
        return QString::number(amount);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    (*it)->format(amount, static_cast<URelativeDateTimeUnit>(unit), text, status);
    return U_SUCCESS(status) ? fromIcu(text) : QString::number(amount);
}

icu::Collator* LocaleFormatter::collator(UiLocale locale) {
    const int cacheKey = static_cast<int>(locale);
    if (const auto it = m_collators.constFind(cacheKey); it != m_collators.cend())
        return it->get();
    UErrorCode status = U_ZERO_ERROR;
    std::shared_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icuLocale(locale), status));
    if (U_SUCCESS(status) && collator) {
        // Primary strength makes "a" and "A" equal, yet letters that Turkish counts as separate,
        // such as c and ç, still differ there. Numeric collation puts "item 2" before "item 10".
        collator->setStrength(icu::Collator::PRIMARY);
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    } else {
        collator.reset();
    }
    // A failure is cached as null too, so compareText goes to Qt's comparison without asking ICU
    // again.
    m_collators.insert(cacheKey, collator);
    return collator.get();
}

int LocaleFormatter::compareText(UiLocale locale, const QString& a, const QString& b) {
    icu::Collator* active = collator(locale);
    if (!active)
        return QString::localeAwareCompare(a, b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = active->compare(toIcu(a), toIcu(b), status);
    // 0 can also mean texts that differ only in case, so a sort that needs a fixed order must
    // break such ties itself.
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

QString LocaleFormatter::lowerCaseText(UiLocale locale, const QString& text) {
    icu::UnicodeString value = toIcu(text);
    // The locale matters for the letter I: it becomes ı in Turkish and i in English.
    value.toLower(icuLocale(locale));
    return fromIcu(value);
}

} // namespace parlevo::core
