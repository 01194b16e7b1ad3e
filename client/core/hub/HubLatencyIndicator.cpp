/*
 * Picks bars, variant and tooltip from the connection state; the latency counts only while
 * connected.
 */
#include "client/core/hub/HubLatencyIndicator.h"

namespace parlevo::core {

HubLatencyIndicator HubLatencyIndicator::of(RealtimeStore::HubConnectionStatus status,
                                            std::optional<int> latencyMs) {
    using Status = RealtimeStore::HubConnectionStatus;
    switch (status) {
    case Status::Disconnected:
    case Status::Error:
        return {4, Variant::Offline, QStringLiteral("Ping • bağlantı yok")};
    case Status::Connecting:
        return {0, Variant::Neutral, QStringLiteral("Ping • bağlanıyor")};
    case Status::Connected:
        break;
    }
    if (!latencyMs)
        return {3, Variant::Online, QStringLiteral("Ping")};
    const int ms = *latencyMs;
    // Each limit belongs to the better step: 80 ms gives 4 bars, 81 gives 3, 220 gives 2, and 221
    // or more gives 1.
    const int bars = ms <= 80 ? 4 : ms <= 140 ? 3 : ms <= 220 ? 2 : 1;
    return {bars, Variant::Online, QStringLiteral("Ping • %1 ms").arg(ms)};
}

} // namespace parlevo::core
