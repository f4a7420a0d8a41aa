#pragma once

#include "QtPrinting.h"

#include "core/data/model/NoteBlock.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <ostream>

namespace vellis::testing {

// Block content without its id, for comparing reader output.
struct BlockShape {
    NoteBlockType type;
    QString text;
    int indent = 0;

    bool operator==(const BlockShape&) const = default;
};

inline QList<BlockShape> shapes(const QList<NoteBlock>& blocks) {
    QList<BlockShape> out;
    for (const NoteBlock& block : blocks) out.append({block.type, block.text, block.indent});
    return out;
}

inline QList<NoteBlock> blocksOf(const QList<BlockShape>& shapes) {
    QList<NoteBlock> out;
    for (const BlockShape& shape : shapes) out.append({QString(), shape.type, shape.text, shape.indent});
    return out;
}

inline void PrintTo(const BlockShape& shape, std::ostream* out) {
    *out << noteBlockTypeName(shape.type).toStdString() << "(" << shape.indent << ") \""
         << shape.text.toStdString() << "\"";
}

}  // namespace vellis::testing
