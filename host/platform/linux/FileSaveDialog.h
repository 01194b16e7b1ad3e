#pragma once

#include "host/platform/SaveDialog.h"

namespace parlevo::host {

// QFileDialog in save mode, shown without blocking the event loop; the
// platform theme routes it to the desktop portal where one runs.
class FileSaveDialog : public SaveDialog {
public:
    QCoro::Task<std::optional<QString>> askSavePath(QString suggestedName) override;
};

} // namespace parlevo::host
