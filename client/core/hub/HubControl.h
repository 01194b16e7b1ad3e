#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace parlevo::core {

// What the request path needs from the realtime hub. The hub implements it;
// until then nothing is connected and both calls are skipped.
class HubControl {
public:
    virtual ~HubControl() = default;
    // Restarts with a token that is already fresh, so the restart never asks
    // the refresh that triggered it for another token.
    virtual QCoro::Task<> restartSignalR(QString accessToken) = 0;
    virtual QCoro::Task<> stopSignalR() = 0;
};

} // namespace parlevo::core
