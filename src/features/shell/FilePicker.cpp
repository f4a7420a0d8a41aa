#include "features/shell/FilePicker.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include <QCoro/QCoroSignal>

namespace vellis {

namespace {

QCoro::Task<std::optional<QString>> pickSavePathWithDialog(QWidget* context, QString suggestedFileName) {
    // The dialog belongs to this call alone: with the window as its parent, closing the window
    // would delete it while this call still waits on it.
    QFileDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    if (context) dialog.setWindowTitle(context->window()->windowTitle());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog.selectFile(QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(suggestedFileName));
    dialog.open();
    const int result = co_await qCoro(&dialog, &QDialog::finished);
    const QStringList chosen = dialog.selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty()) co_return std::nullopt;
    co_return chosen.first();
}

}  // namespace

std::shared_ptr<FilePicker> systemFilePicker() {
    auto picker = std::make_shared<FilePicker>();
    picker->pickSavePath = pickSavePathWithDialog;
    return picker;
}

}  // namespace vellis
