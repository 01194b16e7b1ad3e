#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariantMap>

#include <optional>

namespace parlevo::catalogue {

// The texts of the message dictionaries are templates. Outside braces
// everything is literal; inside braces:
//   {name}                 the parameter as text, nothing when it is missing
//   {name|fallback}        the parameter, or the fallback text when it is missing
//                          ("{count|0}" for counts, "{actor|Someone}" for defaults)
//   {name?then}            "then" only when the parameter is given
//   {name?then|otherwise}  "then" when given, else "otherwise"
// The branches of a section may hold further placeholders. Names are letters,
// digits and underscores. A parameter is missing when it is absent or null; a
// section also treats an empty text as not given.

enum class WhenMissing {
    ShowsNothing,
    ShowsFallback,
    DropsSection,
};

struct TemplateParameter {
    QString name;
    WhenMissing whenMissing = WhenMissing::ShowsNothing;
    QString fallback;

    bool operator==(const TemplateParameter&) const = default;
};

// The parameters in order of first use, or nothing when the braces do not
// follow the syntax above (the text would show them literally).
std::optional<QList<TemplateParameter>> templateParameters(QStringView text);

// Numbers are written plainly ("3", "2.5"). A malformed template is returned
// unchanged.
QString fillTemplate(QStringView text, const QVariantMap& parameters = {});

} // namespace parlevo::catalogue
