#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace vellis {

// The FORMATTING cheat sheet's body: one row per piece of Markdown the note store reads.
QWidget* buildFormattingHelp();

// Opens the cheat sheet as the side panel; completes when it closes.
QCoro::Task<> showFormattingHelp(QWidget* context);

}  // namespace vellis
