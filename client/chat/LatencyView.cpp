/*
 * Turns the hub's status and latency into the signal bars shown to the user. The indicator is
 * computed once at construction and again on either store signal; the getters only read the stored
 * copy, so bars, variant and tooltip always belong together.
 */
#include "client/chat/LatencyView.h"

#include "client/core/hub/RealtimeStore.h"

#include <utility>

namespace parlevo::chat {

LatencyView::LatencyView(core::RealtimeStore& realtime, QObject* parent)
    : QObject(parent)
    , m_realtime(realtime)
    , m_indicator(core::HubLatencyIndicator::of(realtime.status(), realtime.latencyMs())) {
    connect(&m_realtime, &core::RealtimeStore::statusChanged, this, &LatencyView::update);
    connect(&m_realtime, &core::RealtimeStore::latencyMsChanged, this, &LatencyView::update);
}

// Maps the core enum to the one registered with QML; Neutral is also the answer for an unlisted
// value.
LatencyView::Variant LatencyView::variant() const {
    switch (m_indicator.variant) {
    case core::HubLatencyIndicator::Variant::Offline:
        return Variant::Offline;
    case core::HubLatencyIndicator::Variant::Online:
        return Variant::Online;
    case core::HubLatencyIndicator::Variant::Neutral:
        break;
    }
    return Variant::Neutral;
}

void LatencyView::update() {
    core::HubLatencyIndicator next =
        core::HubLatencyIndicator::of(m_realtime.status(), m_realtime.latencyMs());
    // Many latency readings can give an equal indicator, and those emit nothing, which spares the
    // bindings needless updates.
    if (next == m_indicator)
        return;
    m_indicator = std::move(next);
    emit changed();
}

} // namespace parlevo::chat
