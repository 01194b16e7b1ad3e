/*
 * Turns an untrusted file name into one fit for a save dialog, and decodes native path bytes to
 * text. The name is handled as code points, so a character outside the basic plane is never split,
 * and passes through a fixed order: outer white space is trimmed, control characters are dropped,
 * forbidden ones are replaced, and the ends are trimmed again. Only then is the part before the
 * last dot compared with the reserved device names, because the earlier steps can change it.
 */
#include "host/FileNames.h"

#include <QStringDecoder>

#include <array>

namespace parlevo::host {

namespace {

const QString kFallbackName = QStringLiteral("parlevo-ek");

bool isControl(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

bool isForbidden(char32_t c) {
    switch (c) {
    case U'"':
    case U'*':
    case U'/':
    case U':':
    case U'<':
    case U'>':
    case U'?':
    case U'\\':
    case U'|':
        return true;
    default:
        return false;
    }
}

bool isWhiteSpace(char32_t c) {
    return QChar::isSpace(c);
}

bool isReservedDeviceName(const QString& stem) {
    static const std::array<QLatin1StringView, 22> kReserved = {
        QLatin1StringView("CON"),  QLatin1StringView("PRN"),  QLatin1StringView("AUX"),
        QLatin1StringView("NUL"),  QLatin1StringView("COM1"), QLatin1StringView("COM2"),
        QLatin1StringView("COM3"), QLatin1StringView("COM4"), QLatin1StringView("COM5"),
        QLatin1StringView("COM6"), QLatin1StringView("COM7"), QLatin1StringView("COM8"),
        QLatin1StringView("COM9"), QLatin1StringView("LPT1"), QLatin1StringView("LPT2"),
        QLatin1StringView("LPT3"), QLatin1StringView("LPT4"), QLatin1StringView("LPT5"),
        QLatin1StringView("LPT6"), QLatin1StringView("LPT7"), QLatin1StringView("LPT8"),
        QLatin1StringView("LPT9")};
    // Only ASCII case is ignored: "ＣＯＮ" or a dotted capital I is not a device.
    for (const auto reserved : kReserved) {
        // Equal length is checked first, which also keeps reserved[i] within range in the loop
        // below.
        if (stem.size() != reserved.size()) {
            continue;
        }
        bool same = true;
        for (qsizetype i = 0; i < stem.size() && same; ++i) {
            const char16_t a = stem[i].unicode();
            const char16_t b = static_cast<char16_t>(reserved[i].unicode());
            // Folds a to z by hand: 'c' is 0x63, and minus 32 gives 0x43, 'C'. Other characters
            // are compared unchanged.
            const char16_t upper = (a >= u'a' && a <= u'z') ? static_cast<char16_t>(a - 32) : a;
            same = upper == b;
        }
        if (same) {
            return true;
        }
    }
    return false;
}

QList<char32_t> toCodePoints(const QString& text) {
    QList<char32_t> out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        out.append(c);
    }
    return out;
}

} // namespace

QString sanitizeFileName(const QString& fileName) {
    QList<char32_t> chars = toCodePoints(fileName);

    qsizetype begin = 0;
    qsizetype end = chars.size();
    while (begin < end && isWhiteSpace(chars[begin])) {
        ++begin;
    }
    while (end > begin && isWhiteSpace(chars[end - 1])) {
        --end;
    }

    // Control characters vanish while forbidden ones leave an underscore, so "a/b", a tab and "c"
    // become "a_bc".
    QList<char32_t> kept;
    kept.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i) {
        const char32_t c = chars[i];
        if (isControl(c)) {
            continue;
        }
        kept.append(isForbidden(c) ? U'_' : c);
    }

    // The second trim is needed because dropping a control character can expose white space behind
    // it. Dots and dashes also go from the front, but only dots from the back: "..-report.pdf."
    // becomes "report.pdf".
    begin = 0;
    end = kept.size();
    while (begin < end &&
           (isWhiteSpace(kept[begin]) || kept[begin] == U'.' || kept[begin] == U'-')) {
        ++begin;
    }
    while (end > begin && (isWhiteSpace(kept[end - 1]) || kept[end - 1] == U'.')) {
        --end;
    }
    if (begin == end) {
        return kFallbackName;
    }
    const QString text = QString::fromUcs4(kept.constData() + begin, end - begin);
    // For "con.txt" the stem is "con", so the result is "_con.txt". A name without a dot is its
    // own stem.
    const qsizetype lastDot = text.lastIndexOf(u'.');
    const QString stem = lastDot < 0 ? text : text.left(lastDot);
    return isReservedDeviceName(stem) ? u'_' + text : text;
}

QString targetPathToString(const QByteArray& nativePath) {
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(nativePath);
}

} // namespace parlevo::host
