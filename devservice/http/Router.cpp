/*
 * Keeps routes as patterns already split into segments and finds the one that fits a request.
 * Pattern and request path go through the same split, so doubled or trailing slashes make no
 * difference and segments compare exactly, case included. A match scans the whole table and hands
 * back pointers into it, so routes should be registered before matching starts: a later append may
 * move the table and leave those pointers dangling.
 */
#include "devservice/http/Router.h"

namespace devservice {

namespace {

QStringList splitPath(const QString& path) {
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The size test makes "{}" a literal, as there is no name inside it to store the value under.
bool isPlaceholder(const QString& segment) {
    return segment.size() > 2 && segment.startsWith(QLatin1Char('{')) &&
           segment.endsWith(QLatin1Char('}'));
}

} // namespace

void Router::add(HttpMethod method, const QString& pattern, Access access, Handler handler,
                 qsizetype maxBodyBytes) {
    m_routes.append({method, splitPath(pattern), access, std::move(handler), {}, maxBodyBytes});
}

void Router::addDeferred(HttpMethod method, const QString& pattern, Access access,
                         DeferredHandler handler) {
    m_routes.append(
        {method, splitPath(pattern), access, {}, std::move(handler), defaultMaxBodyBytes});
}

Router::Match Router::match(HttpMethod method, const QString& path) const {
    const auto segments = splitPath(path);
    Match result;
    // Literal segments win over placeholders, so "/channels/layout" is never
    // taken for "/channels/{channelId}": the most literal match is chosen.
    int bestLiterals = -1;
    for (const auto& route : m_routes) {
        if (route.segments.size() != segments.size())
            continue;
        QHash<QString, QString> params;
        int literals = 0;
        bool ok = true;
        for (qsizetype i = 0; i < segments.size() && ok; ++i) {
            const auto& part = route.segments.at(i);
            if (isPlaceholder(part)) {
                params.insert(part.mid(1, part.size() - 2), segments.at(i));
            } else if (part == segments.at(i)) {
                ++literals;
            } else {
                ok = false;
            }
        }
        if (!ok)
            continue;
        // The path fitted but the method did not. Only NoPath is raised to NoMethod, so a route
        // found earlier in the scan is kept.
        if (route.method != method) {
            if (result.kind == Match::Kind::NoPath)
                result.kind = Match::Kind::NoMethod;
            continue;
        }
        // Only a strictly higher count replaces the choice, so on a tie the route registered first
        // wins.
        if (literals > bestLiterals) {
            bestLiterals = literals;
            result.kind = Match::Kind::Found;
            result.access = route.access;
            result.handler = route.handler ? &route.handler : nullptr;
            result.deferred = route.deferred ? &route.deferred : nullptr;
            result.maxBodyBytes = route.maxBodyBytes;
            result.params = std::move(params);
        }
    }
    return result;
}

} // namespace devservice
