#pragma once

#include "core/data/model/AltGeneration.h"
#include "core/data/model/Note.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace vellis {

// The fields of a note after a replace-all, with the number of occurrences replaced.
struct NoteReplacement {
    int count = 0;
    QString title;
    QList<NoteBlock> blocks;
    QStringList summary;
    std::optional<AltGeneration> altGeneration;
    std::optional<QString> rawTranscript;

    bool operator==(const NoteReplacement&) const = default;
};

// Replaces every occurrence of find, literally and case-sensitively, left to right without overlap,
// in the title, the block texts, the summary, the alternate generation and the transcript. An empty
// find changes nothing.
NoteReplacement replaceInNote(const Note& note, const QString& find, const QString& replace);

// How many occurrences replaceInNote would replace; 0 for an empty find.
int countInNote(const Note& note, const QString& find);

}  // namespace vellis
