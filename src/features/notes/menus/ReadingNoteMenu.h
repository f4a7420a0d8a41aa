#pragma once

#include "core/data/model/Note.h"
#include "ui/widgets/SheetMenu.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

class QWidget;

namespace vellis {

class ProviderContainer;
class ReadingPaneActions;

// Where the reading pane's note menu acts: the pane (checked before every step after a wait),
// the container, whether the pane is embedded in the wide layout, and the pane's own actions.
struct ReadingMenuHost {
    QWidget* pane = nullptr;
    ProviderContainer* container = nullptr;
    bool embedded = false;
    std::shared_ptr<ReadingPaneActions> actions;
};

// The entries the note offers, in menu order.
QList<SheetMenuItem> readingNoteMenuItems(const ReadingMenuHost& host, const Note& note);
// Opens the menu under the pane's menu button; refused with a toast while capture writes the note.
QCoro::Task<> showReadingNoteMenu(QWidget* anchor, ReadingMenuHost host, Note note);

// "Delete": to the Trash without a question, the pane closed, then "Moved to Trash" with an
// "Undo" that works after the pane has gone.
QCoro::Task<> trashNoteFromPane(ReadingMenuHost host, QString noteId);
// The TRANSCRIPT panel, with "Re-transcribe" when the recording plays on this device.
QCoro::Task<> showTranscriptPanel(ReadingMenuHost host, Note note);

}  // namespace vellis
