#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace vellis {

// Shows the diagnostic log as selectable monospace text in a scrolling box, or says that nothing
// was recorded; resolves when the dialog closes.
QCoro::Task<> showDiagnosticLogDialog(QWidget* context, std::optional<QString> log);

}  // namespace vellis
