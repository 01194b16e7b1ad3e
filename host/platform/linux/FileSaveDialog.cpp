/*
 * Opens the dialog, suspends the coroutine until finished arrives, then turns the result into a
 * path or nothing.
 */
#include "host/platform/linux/FileSaveDialog.h"

#include <QFileDialog>
#include <QPointer>
#include <qcorosignal.h>

namespace parlevo::host {

QCoro::Task<std::optional<QString>> FileSaveDialog::askSavePath(QString suggestedName) {
    QPointer<QFileDialog> dialog = new QFileDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    // The dialog may have been destroyed during the wait, so check before touching it.
    if (dialog.isNull()) {
        co_return std::nullopt;
    }
    std::optional<QString> chosen;
    if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        chosen = dialog->selectedFiles().constFirst();
    }
    // Not a plain delete: the coroutine may be resuming inside the dialog's own signal.
    dialog->deleteLater();
    co_return chosen;
}

} // namespace parlevo::host
