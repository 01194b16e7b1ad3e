/*
 * Builds the multipart/form-data body of an upload and checks the media type that goes with it. A
 * caller takes the type from the form fields with uploadContentType, has it judged by
 * isValidMediaType, and then passes it to buildUploadForm, which does not check it again. The
 * checks are plain scans over string views and keep no state.
 */
#include "host/MultipartForm.h"

#include <QHttpMultiPart>
#include <QHttpPart>
#include <QNetworkRequest>

namespace parlevo::host {

namespace {

bool isTokenChar(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) {
        return true;
    }
    return QStringView(u"!#$%&'*+-.^_`|~").contains(c);
}

// An empty text is no token, which is how "/plain", "text/" and "charset=" are refused further
// down.
bool isToken(QStringView text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (!isTokenChar(c)) {
            return false;
        }
    }
    return true;
}

bool isQuotedString(QStringView text) {
    if (text.size() < 2 || text.front() != u'"' || text.back() != u'"') {
        return false;
    }
    // Walks only what lies between the outer quotes. A backslash takes the next character with it,
    // and if that character is the closing quote the string was never closed: in "a\" the
    // backslash at index 2 moves i to 3, the last index, and the text is refused.
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'\\') {
            ++i;
            if (i + 1 >= text.size()) {
                return false;
            }
            continue;
        }
        if (u == u'"' || u > 0xFF || (u < 0x20 && u != u'\t') || u == 0x7F) {
            return false;
        }
    }
    return true;
}

QHttpPart formPart(const QByteArray& disposition) {
    QHttpPart part;
    part.setRawHeader("Content-Disposition", disposition);
    return part;
}

} // namespace

bool isValidMediaType(const QString& text) {
    const QStringView view = QStringView(text).trimmed();
    const auto sections = view.split(u';');
    // For "text/plain; charset=utf-8" the first section is "text/plain" with the slash at 4, so
    // "text" and "plain" must both be tokens. A second slash lands in the subtype and fails there,
    // as a slash is no token character.
    const QStringView essence = sections.front().trimmed();
    const qsizetype slash = essence.indexOf(u'/');
    if (slash < 0 || !isToken(essence.left(slash)) || !isToken(essence.mid(slash + 1))) {
        return false;
    }
    for (qsizetype i = 1; i < sections.size(); ++i) {
        const QStringView parameter = sections[i].trimmed();
        const qsizetype eq = parameter.indexOf(u'=');
        // Covers both a missing "=" (-1) and a missing name (0), so a trailing semicolon, which
        // leaves an empty section, makes the text invalid.
        if (eq <= 0) {
            return false;
        }
        const QStringView name = parameter.left(eq);
        const QStringView value = parameter.mid(eq + 1);
        if (!isToken(name) || !(isToken(value) || isQuotedString(value))) {
            return false;
        }
    }
    return true;
}

std::optional<QString> uploadContentType(const QList<QPair<QString, QString>>& fields) {
    std::optional<QString> lower;
    for (const auto& [key, value] : fields) {
        if (key == u"Content-Type") {
            // The first exact "Content-Type" ends the search, even after a lower-case match. Among
            // several "content-type" fields the last one stays. Other spellings do not count.
            return value;
        }
        if (key == u"content-type") {
            lower = value;
        }
    }
    return lower;
}

QByteArray escapeFormName(const QString& name) {
    // Works on the UTF-8 bytes: the three replaced characters are ASCII and never occur inside a
    // longer sequence. The name a"b becomes a%22b.
    QByteArray out = name.toUtf8();
    out.replace('"', "%22");
    out.replace('\r', "%0D");
    out.replace('\n', "%0A");
    return out;
}

QHttpMultiPart* buildUploadForm(const QList<QPair<QString, QString>>& fields,
                                const QString& fileName, const QByteArray& fileBytes,
                                const std::optional<QString>& contentType, QObject* parent) {
    // The form belongs to parent; with a null parent the caller has to give it an owner.
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType, parent);
    for (const auto& [key, value] : fields) {
        QHttpPart part = formPart("form-data; name=\"" + escapeFormName(key) + '"');
        part.setBody(value.toUtf8());
        form->append(part);
    }
    QHttpPart file =
        formPart("form-data; name=\"file\"; filename=\"" + escapeFormName(fileName) + '"');
    if (contentType) {
        // Trimmed because isValidMediaType also ignores the outer spaces, so the header carries
        // just the text that was judged.
        file.setRawHeader("Content-Type", contentType->trimmed().toUtf8());
    }
    file.setBody(fileBytes);
    form->append(file);
    return form;
}

} // namespace parlevo::host
