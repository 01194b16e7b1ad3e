#include "devservice/http/Multipart.h"

namespace devservice {

namespace {

constexpr qsizetype maxBoundary = 70;
constexpr qsizetype maxPartHeaders = 8 * 1024;

// A header parameter's value: a token, or a quoted string with backslash
// escapes.
struct Parameters {
    QByteArray value;
    QList<QPair<QByteArray, QByteArray>> params;
};

std::optional<Parameters> parseParameters(const QByteArray& header) {
    Parameters out;
    // Without a semicolon this is -1: the whole header is the value and the loop does not run.
    qsizetype i = header.indexOf(';');
    out.value = header.left(i < 0 ? header.size() : i).trimmed().toLower();
    while (i >= 0 && i < header.size()) {
        ++i; // past ';'
        while (i < header.size() && (header.at(i) == ' ' || header.at(i) == '\t'))
            ++i;
        const qsizetype eq = header.indexOf('=', i);
        // Ends quietly on a trailing semicolon or a last piece without an equals sign.
        if (eq < 0)
            break;
        const QByteArray name = header.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        QByteArray value;
        if (i < header.size() && header.at(i) == '"') {
            ++i;
            bool closed = false;
            while (i < header.size()) {
                const char c = header.at(i++);
                // The escaped character is taken as it is, so "a\"b" gives a"b and the inner quote
                // does not end the value.
                if (c == '\\' && i < header.size()) {
                    value.append(header.at(i++));
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    value.append(c);
                }
            }
            if (!closed)
                return std::nullopt;
            // Anything between the closing quote and the next semicolon is skipped; when none
            // follows, -1 ends the loop.
            i = header.indexOf(';', i);
        } else {
            const qsizetype end = header.indexOf(';', i);
            value = header.mid(i, end < 0 ? -1 : end - i).trimmed();
            i = end;
        }
        out.params.append({name, value});
    }
    return out;
}

// The first parameter of that name wins. The found flag tells an empty value from an absent one,
// so filename="" still marks a file.
QByteArray parameter(const Parameters& p, const QByteArray& name, bool* found = nullptr) {
    for (const auto& [key, value] : p.params) {
        if (key == name) {
            if (found)
                *found = true;
            return value;
        }
    }
    if (found)
        *found = false;
    return {};
}

// A view: a part may be a whole 25 MiB file, copied once, into its data.
std::optional<FormPart> parsePart(QByteArrayView block) {
    const qsizetype split = block.indexOf("\r\n\r\n");
    if (split < 0 || split > maxPartHeaders)
        return std::nullopt;
    FormPart part;
    bool disposed = false;
    for (const QByteArray& line : block.first(split).toByteArray().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        const qsizetype colon = trimmed.indexOf(':');
        if (colon <= 0)
            return std::nullopt;
        const QByteArray name = trimmed.left(colon).trimmed().toLower();
        const QByteArray value = trimmed.mid(colon + 1).trimmed();
        if (name == "content-disposition") {
            const auto p = parseParameters(value);
            if (!p || p->value != "form-data")
                return std::nullopt;
            bool hasName = false, hasFile = false;
            part.name = QString::fromUtf8(parameter(*p, "name", &hasName));
            const QByteArray file = parameter(*p, "filename", &hasFile);
            if (!hasName || part.name.isEmpty())
                return std::nullopt;
            if (hasFile)
                part.fileName = QString::fromUtf8(file);
            disposed = true;
        } else if (name == "content-type") {
            part.contentType = value;
        }
    }
    if (!disposed)
        return std::nullopt;
    part.data = block.sliced(split + 4).toByteArray();
    return part;
}

} // namespace

std::optional<QList<FormPart>> parseMultipartForm(const QByteArray& contentType,
                                                  const QByteArray& body, int maxParts) {
    const auto type = parseParameters(contentType);
    if (!type || type->value != "multipart/form-data")
        return std::nullopt;
    const QByteArray boundary = parameter(*type, "boundary");
    if (boundary.isEmpty() || boundary.size() > maxBoundary)
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    // The first delimiter may follow a preamble; every later one follows a
    // line break that belongs to it, not to the part before.
    qsizetype at = body.startsWith(delimiter) ? 0 : body.indexOf("\r\n" + delimiter);
    if (at < 0)
        return std::nullopt;
    at += body.startsWith(delimiter) ? delimiter.size() : delimiter.size() + 2;
    const QByteArray next = "\r\n" + delimiter;
    QList<FormPart> parts;
    while (true) {
        if (body.mid(at, 2) == "--")
            return parts;
        if (body.mid(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
        const qsizetype end = body.indexOf(next, at);
        if (end < 0 || parts.size() >= maxParts)
            return std::nullopt;
        auto part = parsePart(QByteArrayView(body).sliced(at, end - at));
        if (!part)
            return std::nullopt;
        parts.append(std::move(*part));
        at = end + next.size();
    }
}

} // namespace devservice
