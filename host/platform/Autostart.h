#pragma once

#include <QString>

#include <optional>

namespace parlevo::host {

// Starting the application when the user logs in, with its window hidden.
class Autostart {
public:
    virtual ~Autostart() = default;

    virtual bool isEnabled() const = 0;
    // Nothing when done, else a short English reason.
    virtual std::optional<QString> setEnabled(bool enabled) = 0;
};

} // namespace parlevo::host
