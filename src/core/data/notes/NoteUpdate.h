#pragma once

#include "core/data/model/AltGeneration.h"
#include "core/data/model/CaptureStats.h"
#include "core/data/model/NoteBlock.h"
#include "core/data/model/NoteStyle.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace vellis {

// The fields an update writes. A field left empty keeps the note's current value, so an update
// never clears anything: the alternate generation and the recording have their own clearing calls.
struct NoteUpdate {
    std::optional<QString> title;
    std::optional<QList<NoteBlock>> blocks;  // none: the blocks stay untouched
    std::optional<NoteStyle> style;
    std::optional<QStringList> summary;
    std::optional<AltGeneration> altGeneration;
    std::optional<QString> rawTranscript;
    std::optional<CaptureStats> captureStats;
    std::optional<QString> audioPath;
    std::optional<qint64> audioDurationMs;
    std::optional<bool> pending;
};

}  // namespace vellis
