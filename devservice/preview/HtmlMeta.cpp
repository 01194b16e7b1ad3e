/*
 * Turns the bytes of a fetched page into text and picks its title and meta tags out of it with a
 * forgiving scan rather than a full HTML parser. The caller runs decodePage first and hands its
 * text to readPageMeta, which cuts out one tag at a time and passes the body of a meta tag to the
 * attribute scanner. Titles and attribute values both go through decodeEntities, so what ends up
 * in PageMeta is plain text. Nothing here reports an error: broken input gives fewer entries.
 */
#include "devservice/preview/HtmlMeta.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace devservice::preview {

namespace {

// Serves both a Content-Type header and raw HTML, since the pattern looks for "charset=" anywhere.
// Latin-1 maps each byte to one character, so bytes of a still unknown encoding cannot upset the
// search. For example, text/html; charset="UTF-8" gives utf-8; no match gives an empty string.
QString charsetOf(const QByteArray& text) {
    static const QRegularExpression charset(
        QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_:.-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = charset.match(QString::fromLatin1(text));
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

// Attributes of one tag body ("meta property='og:title' content=…").
QHash<QString, QString> attributes(QStringView tag) {
    QHash<QString, QString> out;
    // One pass of the loop reads one attribute. The body property="og:title" content='A &amp; B'
    // yields property as og:title and content as A & B. A name without "=" is stored with an empty
    // value.
    qsizetype i = 0;
    const qsizetype n = tag.size();
    while (i < n) {
        while (i < n && (tag[i].isSpace() || tag[i] == QLatin1Char('/')))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && !tag[i].isSpace() && tag[i] != QLatin1Char('=') &&
               tag[i] != QLatin1Char('/'))
            ++i;
        const QString name = tag.mid(nameStart, i - nameStart).toString().toLower();
        while (i < n && tag[i].isSpace())
            ++i;
        QString value;
        if (i < n && tag[i] == QLatin1Char('=')) {
            ++i;
            while (i < n && tag[i].isSpace())
                ++i;
            if (i < n && (tag[i] == QLatin1Char('"') || tag[i] == QLatin1Char('\''))) {
                const QChar quote = tag[i++];
                const qsizetype end = tag.indexOf(quote, i);
                // Without a closing quote the value runs to the end of the tag; the index then
                // lands past n, which ends the loop.
                const qsizetype stop = end < 0 ? n : end;
                value = tag.mid(i, stop - i).toString();
                i = stop + 1;
            } else {
                const qsizetype start = i;
                while (i < n && !tag[i].isSpace())
                    ++i;
                value = tag.mid(start, i - start).toString();
            }
        }
        if (!name.isEmpty() && !out.contains(name))
            out.insert(name, decodeEntities(value));
        // Each pass has to move forward or the loop would never end; here neither a name nor a
        // value was consumed.
        if (i == nameStart)
            ++i;
    }
    return out;
}

} // namespace

QString decodePage(const QByteArray& body, const QByteArray& contentType) {
    QString charset = charsetOf(contentType);
    if (charset.isEmpty())
        charset = charsetOf(body.left(4096));
    if (charset.isEmpty() || charset == QLatin1String("utf-8") || charset == QLatin1String("utf8"))
        return QString::fromUtf8(body);
    if (charset == QLatin1String("iso-8859-1") || charset == QLatin1String("latin1") ||
        charset == QLatin1String("us-ascii") || charset == QLatin1String("windows-1252"))
        return QString::fromLatin1(body);
    // A charset name the decoder does not know falls back to UTF-8, so the caller gets text in any
    // case.
    QStringDecoder decoder(charset.toLatin1().constData());
    return decoder.isValid() ? decoder.decode(body) : QString::fromUtf8(body);
}

// Works in a single pass and does not look at its own output again: "&amp;lt;" becomes "&lt;", not
// "<".
QString decodeEntities(const QString& text) {
    if (!text.contains(QLatin1Char('&')))
        return text;
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("ndash"), QStringLiteral("–")},
        {QStringLiteral("mdash"), QStringLiteral("—")},
        {QStringLiteral("hellip"), QStringLiteral("…")},
        {QStringLiteral("copy"), QStringLiteral("©")},
        {QStringLiteral("rsquo"), QStringLiteral("’")},
        {QStringLiteral("lsquo"), QStringLiteral("‘")},
        {QStringLiteral("rdquo"), QStringLiteral("”")},
        {QStringLiteral("ldquo"), QStringLiteral("“")},
    };
    // The closing semicolon is required, so the ampersand in "AT&T" stays as it is. The digit
    // limits keep numbers within a uint before the range check below.
    static const QRegularExpression reference(
        QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z]{2,8});"));
    QString out;
    qsizetype last = 0;
    auto it = reference.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        const QString body = match.captured(1);
        // The default is the reference as written, so unknown names and refused numbers stay
        // visible in the text.
        QString replacement = match.captured(0);
        if (body.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const bool hex =
                body.size() > 1 && (body[1] == QLatin1Char('x') || body[1] == QLatin1Char('X'));
            const uint code = hex ? body.mid(2).toUInt(&ok, 16) : body.mid(1).toUInt(&ok, 10);
            // Neither nothing, nor a surrogate, nor past the last code point.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t c = code;
                replacement = QString::fromUcs4(&c, 1);
            }
        } else if (const auto found = named.constFind(body.toLower()); found != named.constEnd()) {
            replacement = *found;
        }
        out += replacement;
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

PageMeta readPageMeta(const QString& html) {
    PageMeta page;
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const qsizetype open = html.indexOf(QLatin1Char('<'), i);
        if (open < 0)
            break;
        // Comments are skipped whole, so tags inside them do not count. One that is never closed
        // ends the scan, and what was found before it is kept.
        if (html.mid(open, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), open + 4);
            if (end < 0)
                break;
            i = end + 3;
            continue;
        }
        const qsizetype close = html.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0)
            break;
        const QStringView tag = QStringView(html).mid(open + 1, close - open - 1);
        // The name stops at a slash, so "meta/" reads as meta and an end tag such as "</head>"
        // gets an empty name, which matches nothing below.
        qsizetype nameEnd = 0;
        while (nameEnd < tag.size() && !tag[nameEnd].isSpace() && tag[nameEnd] != QLatin1Char('/'))
            ++nameEnd;
        const QString name = tag.left(nameEnd).toString().toLower();
        i = close + 1;
        if (name == QLatin1String("script") || name == QLatin1String("style") ||
            name == QLatin1String("title")) {
            // Their content is text up to the matching end tag, never markup.
            const qsizetype end = html.indexOf(QStringLiteral("</") + name, i, Qt::CaseInsensitive);
            const qsizetype stop = end < 0 ? n : end;
            if (name == QLatin1String("title") && page.title.isEmpty())
                page.title = decodeEntities(html.mid(i, stop - i));
            // Resumes at the end tag itself, which the next pass reads as a tag with an empty
            // name. Without an end tag this is the end of the page.
            i = stop;
            continue;
        }
        if (name == QLatin1String("meta")) {
            const auto attrs = attributes(tag.mid(nameEnd));
            // The property attribute takes precedence over name when a tag carries both. A tag
            // without a content attribute is ignored, so it does not block a later one with the
            // same key.
            QString key = attrs.value(QStringLiteral("property"));
            if (key.isEmpty())
                key = attrs.value(QStringLiteral("name"));
            key = key.trimmed().toLower();
            if (!key.isEmpty() && attrs.contains(QStringLiteral("content")) &&
                !page.meta.contains(key))
                page.meta.insert(key, attrs.value(QStringLiteral("content")));
        }
    }
    return page;
}

} // namespace devservice::preview
