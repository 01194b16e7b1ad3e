/*
 * Holds the legal texts as one built-in table and derives two views from it: the full catalog as
 * JSON, and the slug and version of the documents marked required. Because both read the same
 * table, a document flagged in the catalog is also in the required list, with the same version. An
 * edit to the table therefore reaches both.
 */
#include "devservice/auth/LegalCatalog.h"

#include <QJsonArray>

namespace devservice {

namespace {

// One row of the table. The char pointers are not owned and must point at text that outlives the
// table, as string literals do. Rows are filled by position, so the order of the fields must match
// the initialisers below.
struct Document {
    const char* slug;
    const char* version;
    const char* title;
    const char* summary;
    const char* eyebrow;
    const char* updatedAt;
    bool required;
    QJsonArray sections;
};

QJsonArray strings(std::initializer_list<const char*> items) {
    QJsonArray out;
    for (const char* item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

// The table is built on the first call and kept until the program exits, so the returned reference
// stays valid and later calls rebuild nothing. Its order is also the order of the catalog.
const QList<Document>& documents() {
    static const QList<Document> all = {
        {"terms-of-service", "2026-01-01", "Terms of Service",
         "The rules for using Parlevo and what you can expect from us.", "Agreement", "2026-01-01",
         true,
         QJsonArray{
             QJsonObject{
                 {"title", "Your account"},
                 {"paragraphs", strings({"You are responsible for what happens under your account. "
                                         "Keep your password to yourself."})}},
             QJsonObject{{"title", "Acceptable use"},
                         {"bullets", strings({"No harassment, threats or hate speech.",
                                              "No spam, scams or malware.",
                                              "Respect the rules of each server you join."})}},
         }},
        {"privacy-policy", "2026-01-01", "Privacy Policy", "What we store about you and why.",
         "Privacy", "2026-01-01", true,
         QJsonArray{
             QJsonObject{{"title", "What we keep"},
                         {"paragraphs",
                          strings({"Your profile, the servers you join and the messages you send "
                                   "are stored so that the service can show them to you and to "
                                   "the people you talk to."})}},
             QJsonObject{
                 {"title", "Your choices"},
                 {"bullets", strings({"You can change your display name and presence at any time.",
                                      "You can delete your messages."})}},
         }},
        {"community-guidelines", "2026-01-01", "Community Guidelines",
         "How we keep communities welcoming.", "Community", "2026-01-01", false,
         QJsonArray{QJsonObject{
             {"title", "Be kind"},
             {"paragraphs", strings({"Treat others the way you want to be treated."})}}}},
    };
    return all;
}

} // namespace

QJsonObject legalCatalog() {
    QJsonArray list;
    for (const auto& d : documents()) {
        list.append(QJsonObject{{"slug", d.slug},
                                {"version", d.version},
                                {"title", d.title},
                                {"summary", d.summary},
                                {"eyebrow", d.eyebrow},
                                {"updatedAt", d.updatedAt},
                                {"requiredForRegistration", d.required},
                                {"sections", d.sections}});
    }
    return {{"documents", list}};
}

// With the rows above this yields terms-of-service and privacy-policy, in that order;
// community-guidelines has required set to false and is left out.
QList<LegalDocumentRef> requiredLegalDocuments() {
    QList<LegalDocumentRef> out;
    for (const auto& d : documents()) {
        if (d.required)
            out.append({QString::fromUtf8(d.slug), QString::fromUtf8(d.version)});
    }
    return out;
}

} // namespace devservice
