/*
 * Picks a path, then writes the kit there; the by-value parameters live in the coroutine frame, so
 * they last while the save dialog is open.
 */
#include "features/account/RecoveryKitSave.h"

namespace vellis {

QCoro::Task<bool> saveRecoveryKit(std::shared_ptr<FilePicker> picker, QWidget* context, QString contents,
                                  QString fileNameBase) {
    const std::optional<QString> path =
        co_await picker->pickSavePath(context, fileNameBase + QStringLiteral(".txt"));
    if (!path) co_return false;
    writeRecoveryKitFile(*path, contents);
    co_return true;
}

}  // namespace vellis
