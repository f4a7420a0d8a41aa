#pragma once

#include "core/sync/crypto/RecoveryKit.h"
#include "features/shell/FilePicker.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class QWidget;

namespace vellis {

// Offers the recovery kit in the save dialog as fileNameBase + ".txt" and writes it owner-only.
// false only when the person cancels; a failed write throws.
QCoro::Task<bool> saveRecoveryKit(std::shared_ptr<FilePicker> picker, QWidget* context, QString contents,
                                  QString fileNameBase = QString::fromLatin1(defaultRecoveryKitFileNameBase));

}  // namespace vellis
