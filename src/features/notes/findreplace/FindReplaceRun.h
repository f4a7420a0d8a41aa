#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace vellis {

class ProviderContainer;

// Find and replace over one note from its reading pane: the dialog counts over the note as read
// when it opened; the replacement is made on the note read again once the dialog has closed, so a
// change that arrived meanwhile is kept. No match writes nothing; otherwise the note's current
// state becomes a version, the replaced fields are written and a toast tells how many.
QCoro::Task<> findAndReplaceInNote(QWidget* pane, ProviderContainer& container, QString noteId);

}  // namespace vellis
