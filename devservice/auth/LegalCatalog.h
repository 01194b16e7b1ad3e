#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace devservice {

struct LegalDocumentRef {
    QString slug;
    QString version;
};

// The documents that registration shows and that must be accepted.
QJsonObject legalCatalog();
QList<LegalDocumentRef> requiredLegalDocuments();

} // namespace devservice
