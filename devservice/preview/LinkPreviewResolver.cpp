/*
 * Limits how many page fetches run at once and turns each finished fetch into an outcome for the
 * caller. A request that gets a slot creates a PageFetch; its callback gives the slot back, then
 * maps a failure to an outcome or sends the body through decodePage, readPageMeta and previewOf.
 * The two counters are the shared state, and they must go up and down in pairs.
 */
#include "devservice/preview/LinkPreviewResolver.h"

#include "devservice/preview/HtmlMeta.h"

#include <QPointer>

namespace devservice::preview {

namespace {

// The order of the keys is the order of preference. A value of nothing but white space counts as
// missing, so the next key gets its turn.
QString firstOf(const PageMeta& page, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QString value = page.meta.value(QString::fromLatin1(key)).simplified();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// The ellipsis counts towards the limit: with max 300, a text of 301 characters keeps at most its
// first 299 and gains one. An empty text becomes JSON null.
QJsonValue cut(const QString& text, qsizetype max) {
    if (text.isEmpty())
        return QJsonValue::Null;
    return text.size() <= max ? text : text.left(max - 1).trimmed() + QStringLiteral("…");
}

} // namespace

std::optional<QJsonObject> previewOf(const PageMeta& page, const QUrl& finalUrl,
                                     const QString& requested) {
    QString title = firstOf(page, {"og:title", "twitter:title"});
    if (title.isEmpty())
        title = page.title.simplified();
    const QString description =
        firstOf(page, {"og:description", "description", "twitter:description"});
    const QString siteName = firstOf(page, {"og:site_name", "application-name"});
    QJsonValue image = QJsonValue::Null;
    const QString imageText =
        firstOf(page, {"og:image:secure_url", "og:image", "og:image:url", "twitter:image"});
    if (!imageText.isEmpty()) {
        const QUrl resolved = finalUrl.resolved(QUrl(imageText));
        if (PageFetch::acceptableUrl(resolved) && resolved.toString().size() <= 2048)
            image = resolved.toString(QUrl::FullyEncoded);
    }
    // A site name alone is not enough for a preview.
    if (title.isEmpty() && description.isEmpty() && image.isNull())
        return std::nullopt;
    return QJsonObject{{"url", requested},
                       {"siteName", cut(siteName, 200)},
                       {"title", cut(title, 300)},
                       {"description", cut(description, 1000)},
                       {"imageUrl", image}};
}

LinkPreviewResolver::LinkPreviewResolver(PageFetch::Limits limits, QObject* parent)
    : QObject(parent)
    , m_limits(limits) {}

void LinkPreviewResolver::resolve(const QString& userId, const QUrl& url, const QString& requested,
                                  Done done) {
    if (m_running >= maxRunning || m_runningByUser.value(userId) >= maxRunningPerUser) {
        done(Outcome::Busy, {});
        return;
    }
    ++m_running;
    ++m_runningByUser[userId];
    // The callback checks this pointer before touching the counters, as it must not reach into a
    // resolver that is gone.
    QPointer<LinkPreviewResolver> self(this);
    auto* fetch = new PageFetch(
        url, m_limits,
        [self, userId, requested, done = std::move(done)](const PageFetch::Result& result) {
            if (self) {
                --self->m_running;
                // Dropping the entry at zero keeps the hash to users with a fetch under way.
                if (--self->m_runningByUser[userId] <= 0)
                    self->m_runningByUser.remove(userId);
            }
            switch (result.failure) {
            case PageFetch::Failure::NotAllowed:
                done(Outcome::NotAllowed, {});
                return;
            case PageFetch::Failure::Unreachable:
                done(Outcome::Unreachable, {});
                return;
            case PageFetch::Failure::NotPage:
                done(Outcome::NothingToShow, {});
                return;
            case PageFetch::Failure::None:
                break;
            }
            const auto preview =
                previewOf(readPageMeta(decodePage(result.body, result.contentType)),
                          result.finalUrl, requested);
            done(preview ? Outcome::Resolved : Outcome::NothingToShow,
                 preview.value_or(QJsonObject()));
        },
        this);
    fetch->start();
}

} // namespace devservice::preview
