/*
 * Follows the first link of a draft and holds its preview from the typing pause through the
 * request to the answer. setDraft() picks the address and starts m_debounce, whose timeout runs
 * fetch(); that stores the answer unless its signal was cancelled meanwhile. setDraft(), dismiss()
 * and clear() call abandon() before they change the state, so an outdated request cannot write
 * into it. card() derives what is shown from the address, preview and loading flag, and the text
 * getters read from it.
 */
#include "client/chat/linkpreview/LinkPreviewResolver.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/timeline/ContentMarkup.h"
#include "client/core/api/ApiError.h"
#include "client/core/api/LinkPreviewApi.h"
#include "client/core/async/CancelSignal.h"
#include "client/core/async/FireAndForget.h"

namespace parlevo::chat {

namespace {

// The co_return is never reached but makes this a coroutine, so the error is kept in the task and
// thrown where it is awaited, like that of a failed request.
QCoro::Task<core::LinkPreview> noPreviews(QString) {
    throw core::ApiError::local(QStringLiteral("client.previews_unavailable"));
    co_return {};
}

QString firstLink(const QString& text) {
    for (const LinkRun& run : linkRuns(text)) {
        if (run.kind == LinkRun::Kind::Link)
            return run.text;
    }
    return {};
}

} // namespace

LinkPreviewResolver::Resolve LinkPreviewResolver::through(core::LinkPreviewApi* previews) {
    // Holds the plain pointer, so the service must outlive the returned function.
    return [previews](QString url, QPointer<core::CancelSignal> cancel) {
        return previews ? previews->resolve(std::move(url), std::move(cancel))
                        : noPreviews(std::move(url));
    };
}

LinkPreviewResolver::LinkPreviewResolver(Resolve resolve, int debounceMs, QObject* parent)
    : QObject(parent)
    , m_resolve(std::move(resolve)) {
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        // m_url is still the address that started the timer, since abandon() stops the timer
        // before the address changes. fetch() takes a copy because m_url may change while it
        // waits.
        core::fireAndForget(fetch(m_url), lcChat, "[app] resolving a link preview");
    });
}

LinkPreviewResolver::~LinkPreviewResolver() {
    abandon();
}

// Leaves the address, preview and dismissal to the caller and emits nothing, so callers emit
// changed() once their state is complete.
void LinkPreviewResolver::abandon() {
    m_debounce.stop();
    // The request's own routine lets go of the signal once it ends.
    if (m_cancel)
        m_cancel->cancel();
    m_cancel.clear();
    // Reset here because a cancelled fetch() returns without touching the flag.
    m_loading = false;
}

void LinkPreviewResolver::setDraft(const QString& text, bool enabled) {
    const QString url = firstLink(text);
    if (url.isEmpty()) {
        // With nothing to drop, typing text without a link emits no signal.
        if (m_url.isEmpty() && !m_preview && !m_loading && m_dismissed.isEmpty())
            return;
        abandon();
        m_url.clear();
        m_preview.reset();
        m_dismissed.clear();
        emit changed();
        return;
    }
    // Edits around the same address end here, which keeps its timer, request or preview as it is.
    if (url == m_url && enabled == m_enabled)
        return;
    abandon();
    m_preview.reset();
    m_url = url;
    m_enabled = enabled;
    // A dismissed address starts no request, even when previews are turned off and on again.
    if (enabled && url != m_dismissed)
        m_debounce.start();
    emit changed();
}

void LinkPreviewResolver::dismiss() {
    if (m_url.isEmpty())
        return;
    abandon();
    // m_url is kept, so isSuppressed() holds and later edits around the address stop early in
    // setDraft().
    m_dismissed = m_url;
    m_preview.reset();
    emit changed();
}

void LinkPreviewResolver::clear() {
    abandon();
    m_url.clear();
    m_dismissed.clear();
    m_preview.reset();
    emit changed();
}

std::optional<LinkPreviewCard> LinkPreviewResolver::card() const {
    // Neither loading nor resolved covers both the wait for the timer and a failed request: no
    // card in either case.
    if (isSuppressed() || (!m_loading && !m_preview))
        return std::nullopt;
    return linkPreviewCard(m_preview, m_url, m_loading);
}

QString LinkPreviewResolver::cardUrl() const {
    const std::optional<LinkPreviewCard> shown = card();
    return shown ? shown->url : QString();
}

QString LinkPreviewResolver::siteLine() const {
    const std::optional<LinkPreviewCard> shown = card();
    return shown ? shown->siteLine : QString();
}

QString LinkPreviewResolver::title() const {
    const std::optional<LinkPreviewCard> shown = card();
    return shown ? shown->title : QString();
}

QString LinkPreviewResolver::description() const {
    const std::optional<LinkPreviewCard> shown = card();
    return shown ? shown->description : QString();
}

QString LinkPreviewResolver::imageUrl() const {
    const std::optional<LinkPreviewCard> shown = card();
    return shown ? shown->imageUrl : QString();
}

QCoro::Task<> LinkPreviewResolver::fetch(QString url) {
    const QPointer<LinkPreviewResolver> self(this);
    // Kept in a local pointer because m_cancel may by then be cleared or belong to a newer
    // request; each run has to ask its own signal.
    auto* cancel = new core::CancelSignal(this);
    m_cancel = cancel;
    m_loading = true;
    emit changed();
    std::optional<core::LinkPreview> answer;
    try {
        QCoro::Task<core::LinkPreview> request = m_resolve(url, cancel);
        answer = co_await std::move(request);
    } catch (const core::ApiError& error) {
        qCInfo(lcChat) << "[app] no link preview:" << error.code;
    }
    // The signal is the resolver's child: gone with it.
    if (!self)
        co_return;
    const bool superseded = cancel->isCancelled();
    cancel->deleteLater();
    // A newer address or a dismissal took over meanwhile.
    if (superseded)
        co_return;
    m_cancel.clear();
    m_loading = false;
    // On a failure the answer is empty, so clearing the loading flag and storing it makes the card
    // disappear.
    m_preview = std::move(answer);
    emit changed();
}

} // namespace parlevo::chat
