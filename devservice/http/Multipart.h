#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace devservice {

// One part of a multipart/form-data body.
struct FormPart {
    QString name;
    // Set (possibly empty) only for parts sent as files.
    std::optional<QString> fileName;
    QByteArray contentType;
    QByteArray data;
};

// Splits a multipart/form-data body by the boundary named in its
// Content-Type. Nothing when the type is not a form, the boundary is
// missing or odd, a part is malformed, or there are more than `maxParts`
// parts or a part's headers run past a few kilobytes.
std::optional<QList<FormPart>> parseMultipartForm(const QByteArray& contentType,
                                                  const QByteArray& body, int maxParts);

} // namespace devservice
