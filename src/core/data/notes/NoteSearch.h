#pragma once

#include "core/data/model/Note.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace vellis {

class NoteStoreCore;

// Full-text search over the visible notes. Runs on the note store's one database worker like
// every class of the store (see NoteRepository).
class NoteSearch {
public:
    // Made by NoteRepositories, over the store's shared core.
    explicit NoteSearch(std::shared_ptr<NoteStoreCore> core);

    // Up to 100 visible notes holding every blank-separated piece of the query as a word prefix,
    // best match first. Any text is safe: it is matched as text, never read as query syntax.
    QCoro::Task<QList<Note>> search(QString query);

private:
    std::shared_ptr<NoteStoreCore> _core;
};

}  // namespace vellis
