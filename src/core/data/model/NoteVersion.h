#pragma once

#include "core/data/model/AltGeneration.h"
#include "core/data/model/NoteBlock.h"
#include "core/data/model/NoteStyle.h"

#include <QList>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace vellis {

// A saved earlier state of a note.
struct NoteVersion {
    QString id;
    qint64 createdAt = 0;  // ms since the Unix epoch
    QString title;
    NoteStyle style = NoteStyle::outline;
    QStringList summary;
    QList<NoteBlock> blocks;
    std::optional<AltGeneration> altGeneration;
    std::optional<QString> rawTranscript;

    bool operator==(const NoteVersion&) const = default;

    // The stored block list: [{"type", "text", "indent"}, ...] without ids.
    static QString encodeBlocks(const QList<NoteBlock>& blocks);

    // All or nothing: a stored list that is damaged anywhere reads as no blocks, never as a part.
    static QList<NoteBlock> decodeBlocks(const QString& text);
};

}  // namespace vellis
