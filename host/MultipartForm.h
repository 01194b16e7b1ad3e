#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class QHttpMultiPart;
class QObject;

namespace parlevo::host {

// True when text is a media type "type/subtype" with optional
// "; name=value" parameters, each part an HTTP token (values may be quoted).
bool isValidMediaType(const QString& text);

// The file's content type from the form fields: "Content-Type" wins over
// "content-type"; absent when neither is there.
std::optional<QString> uploadContentType(const QList<QPair<QString, QString>>& fields);

// A multipart/form-data body: one text part per field, then the file part
// named "file" last. Quotes and line breaks in names are percent-escaped as
// browsers do, so a name can never add headers of its own.
QHttpMultiPart* buildUploadForm(const QList<QPair<QString, QString>>& fields,
                                const QString& fileName, const QByteArray& fileBytes,
                                const std::optional<QString>& contentType, QObject* parent);

QByteArray escapeFormName(const QString& name);

} // namespace parlevo::host
