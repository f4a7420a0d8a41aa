#include "features/shell/FilePicker.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include <QCoro/QCoroSignal>

namespace vellis {

namespace {

// Documents when the system has that folder, else home.
QString startFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QCoro::Task<std::optional<QString>> pickSavePathWithDialog(QWidget* context, QString suggestedFileName) {
    // The dialog belongs to this call alone, so it has no parent: with the context's window as
    // its parent, closing that window would delete it while this call still waits on it.
    QFileDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(startFolder());
    dialog.selectFile(suggestedFileName);
    dialog.open();
    const int result = co_await qCoro(&dialog, &QDialog::finished);
    const QStringList chosen = dialog.selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty()) co_return std::nullopt;
    co_return chosen.first();
}

// "Label (*.a *.b)", the form the dialog's filters take.
QString filterFor(const FileTypeGroup& types) {
    QStringList patterns;
    for (const QString& extension : types.extensions) patterns << QStringLiteral("*.") + extension;
    return types.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QCoro::Task<std::optional<QString>> pickExisting(QFileDialog::FileMode mode, QString filter) {
    // No parent, as for the save dialog: the call owns it until the answer.
    QFileDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(mode);
    if (mode == QFileDialog::Directory) dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!filter.isEmpty()) dialog.setNameFilter(filter);
    dialog.setDirectory(startFolder());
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
    picker->pickOpenFile = [](QWidget*, FileTypeGroup types) {
        return pickExisting(QFileDialog::ExistingFile, filterFor(types));
    };
    picker->pickFolder = [](QWidget*) { return pickExisting(QFileDialog::Directory, QString()); };
    return picker;
}

}  // namespace vellis
