#pragma once

#include "client/core/hub/RealtimeStore.h"

#include <QString>

#include <optional>

namespace parlevo::core {

// What the user panel's four signal bars show for the hub connection.
struct HubLatencyIndicator {
    enum class Variant { Offline, Neutral, Online };

    int bars = 0;
    Variant variant = Variant::Neutral;
    QString tooltip;

    static HubLatencyIndicator of(RealtimeStore::HubConnectionStatus status,
                                  std::optional<int> latencyMs);
    bool operator==(const HubLatencyIndicator&) const = default;
};

} // namespace parlevo::core
