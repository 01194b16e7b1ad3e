#pragma once

#include "host/AppConfig.h"
#include "host/PermissionSet.h"

#include <QImage>
#include <QList>

#include <functional>
#include <optional>

namespace parlevo::host {

// Everything the host prepares before the window opens.
struct HostContext {
    AppConfig config;
    QList<QImage> icons; // 32, 128 and 256 pixels; the first is the default window icon
    PermissionSet permissions;

    // Throws std::runtime_error when the embedded icons are missing or damaged
    // (the build always embeds them, so this means a broken executable).
    static HostContext build(AppConfig config);
};

inline constexpr std::size_t kContextThreadStackSize = 8u * 1024u * 1024u;

// Runs `build` on a dedicated thread with an 8 MiB stack and waits for it.
// Nothing when `build` failed on that thread (its message goes to `error`);
// aborts when the thread cannot be created.
std::optional<HostContext> buildContextOnLargeStack(const std::function<HostContext()>& build,
                                                    QString* error = nullptr);

} // namespace parlevo::host
