#pragma once

#include <QString>

#include <optional>

namespace parlevo::core {

// The `exp` claim (seconds since the epoch) of a JSON Web Token; none when the
// token cannot be read or carries no numeric expiry.
std::optional<qint64> readTokenExpiry(const QString& token);

// A token without a readable expiry never counts as expiring.
bool isExpiringWithin(const QString& token, qint64 seconds, qint64 nowSeconds);

} // namespace parlevo::core
