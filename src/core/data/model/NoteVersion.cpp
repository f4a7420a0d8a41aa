#include "core/data/model/NoteVersion.h"

#include "core/data/model/BlockListJson.h"
#include "core/data/model/DataFormatError.h"

namespace vellis {

QString NoteVersion::encodeBlocks(const QList<NoteBlock>& blocks) {
    return jsonio::writeCompact(blocksToJson(blocks));
}

QList<NoteBlock> NoteVersion::decodeBlocks(const QString& text) {
    if (text.isEmpty()) return {};
    const std::optional<jsonio::Json> parsed = jsonio::parse(text);
    if (!parsed) return {};
    try {
        return blocksFromJson(*parsed);
    } catch (const DataFormatError&) {
        return {};
    }
}

}  // namespace vellis
