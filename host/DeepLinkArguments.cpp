/*
 * Picks the deep links out of a process argument list, skipping the program path at index 0.
 */
#include "host/DeepLinkArguments.h"

namespace parlevo::host {

QStringList deepLinkArguments(const QStringList& arguments, const QString& scheme) {
    // The colon belongs to the prefix, so with scheme "foo" the argument "foobar:x" does not
    // match.
    const QString prefix = scheme + u':';
    QStringList links;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(prefix, Qt::CaseInsensitive)) {
            links.append(arguments[i]);
        }
    }
    return links;
}

} // namespace parlevo::host
