#pragma once

#include "core/data/model/Note.h"
#include "features/notes/reading/RenditionCache.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace vellis {

class ProviderContainer;

// What the reading pane does for its note: edit, step to a neighbour, tick a task, switch the
// style, regenerate and generate from the recording. Every step after a wait first checks that
// the pane is still shown; the writes themselves run regardless, and the store's announcements
// refresh every view of the note. Held by a shared pointer: a running action keeps it alive.
class ReadingPaneActions : public std::enable_shared_from_this<ReadingPaneActions> {
public:
    ReadingPaneActions(ProviderContainer& container, QWidget* pane, bool embedded);

    // True while capture is creating or rewriting the note.
    bool isBeingWritten(const QString& noteId) const;

    void startEdit(const Note& note);
    // Steps through the order the note was opened from; nothing at either end or outside it.
    void navigateSibling(const QString& noteId, int delta);
    QCoro::Task<> toggleTask(QString noteId, QString blockId, bool ticked);

    QCoro::Task<> setStyle(Note note, NoteStyle style);
    QCoro::Task<> startRegenerate(Note note, NoteStyle style, bool summaryOnly = false,
                                  bool recordHistory = true);
    // The pending notice's "Generate from audio": capture redoes the note from the recording
    // that plays on this device, restored from its backup first when only the backup has it.
    QCoro::Task<> generateFromAudio(Note note);

    const RenditionCache& renditionCache() const { return _cache; }

private:
    bool isShown() const { return !_pane.isNull(); }

    QPointer<ProviderContainer> _container;
    QPointer<QWidget> _pane;
    bool _embedded;
    RenditionCache _cache;
};

}  // namespace vellis
