#pragma once

#include "devservice/preview/HtmlMeta.h"
#include "devservice/preview/PageFetch.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>

#include <functional>
#include <optional>

namespace devservice::preview {

// Turns a web address into a link preview by fetching the page (see
// PageFetch) and reading its title and OpenGraph tags. Few fetches run at
// once, fewer per person.
class LinkPreviewResolver : public QObject {
    Q_OBJECT

public:
    static constexpr int maxRunning = 16;
    static constexpr int maxRunningPerUser = 4;

    enum class Outcome { Resolved, NotAllowed, Unreachable, NothingToShow, Busy };
    using Done = std::function<void(Outcome, const QJsonObject& preview)>;

    explicit LinkPreviewResolver(PageFetch::Limits limits, QObject* parent = nullptr);

    // Starts resolving `url` for `userId`; `done` is called once, later,
    // unless the resolver is destroyed first. Busy is answered at once.
    void resolve(const QString& userId, const QUrl& url, const QString& requested, Done done);

private:
    PageFetch::Limits m_limits;
    QHash<QString, int> m_runningByUser;
    int m_running = 0;
};

// The preview of a fetched page: { url, siteName, title, description,
// imageUrl }, texts tidied and cut to length, the image only as a web
// address. Nothing when the page says nothing worth showing.
std::optional<QJsonObject> previewOf(const PageMeta& page, const QUrl& finalUrl,
                                     const QString& requested);

} // namespace devservice::preview
