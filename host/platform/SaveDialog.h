#pragma once

#include <QString>
#include <qcorotask.h>

#include <optional>

namespace parlevo::host {

// The system's save-file dialog. Resolves with the chosen path, or nothing
// when the user cancelled.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    virtual QCoro::Task<std::optional<QString>> askSavePath(QString suggestedName) = 0;
};

} // namespace parlevo::host
