#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace devservice::preview {

// What a page says about itself: its <title> and its <meta> tags, keyed by
// their `property` or `name` in lower case (the first of each wins).
struct PageMeta {
    QString title;
    QHash<QString, QString> meta;
};

// The page's text: the charset from the Content-Type header, else from a
// <meta> near the top, else UTF-8.
QString decodePage(const QByteArray& body, const QByteArray& contentType);
// Reads the title and the meta tags, skipping comments, scripts and
// styles. Tolerant of broken markup: whatever cannot be read is left out.
PageMeta readPageMeta(const QString& html);
// Decodes character references (&amp; &#39; &#x27; and the common names).
QString decodeEntities(const QString& text);

} // namespace devservice::preview
