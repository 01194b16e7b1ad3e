#pragma once

#include <QString>

namespace parlevo::host {

// Starts the system's handler for a URL without waiting for it. Called on a
// worker thread, so implementations must not touch GUI objects.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the opener could not be started; its exit status is never
    // examined.
    virtual bool openDetached(const QString& url) = 0;
};

} // namespace parlevo::host
