#pragma once

#include "core/data/model/JsonValues.h"
#include "core/data/model/NoteBlock.h"
#include "core/data/model/NoteStyle.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace vellis {

// A second generated form of a note, in the other style.
struct AltGeneration {
    NoteStyle style = NoteStyle::outline;
    QString title;
    QList<NoteBlock> blocks;
    QStringList summary;

    bool operator==(const AltGeneration&) const = default;

    // {"style", "title", "blocks": [{"type", "text", "indent"}], "summary"} in that order.
    jsonio::Json toMap() const;
    QString encode() const;

    // Anything malformed gives nothing: the note then simply has no alternate generation.
    static std::optional<AltGeneration> decode(const QString& text);
};

}  // namespace vellis
