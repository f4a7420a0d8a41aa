#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vellis {

// The two texts of a replace, exactly as typed.
struct FindReplaceAnswer {
    QString find;
    QString replace;
};

// Asks for a find and a replace text over one note, counting the matches of the find text with
// `countMatches` as it is typed. Answers the pair only when there is something to replace; nothing
// after Cancel, Escape or a click outside.
QCoro::Task<std::optional<FindReplaceAnswer>> showFindReplaceDialog(
    QWidget* context, std::function<int(const QString&)> countMatches);

}  // namespace vellis
