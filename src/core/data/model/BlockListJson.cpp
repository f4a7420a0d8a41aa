#include "core/data/model/BlockListJson.h"

#include "core/data/model/DataFormatError.h"

#include <algorithm>
#include <limits>

namespace vellis {

json::Json blocksToJson(const QList<NoteBlock>& blocks) {
    json::Json array = json::Json::array();
    for (const NoteBlock& block : blocks) {
        json::Json object = json::Json::object();
        object["type"] = json::fromText(noteBlockTypeName(block.type));
        object["text"] = json::fromText(block.text);
        object["indent"] = block.indent;
        array.push_back(std::move(object));
    }
    return array;
}

QList<NoteBlock> blocksFromJson(const json::Json& array) {
    if (!array.is_array()) throw DataFormatError("block list is not an array");
    QList<NoteBlock> blocks;
    for (const json::Json& element : array) {
        if (!element.is_object()) continue;
        NoteBlock block;
        const json::Json* type = json::member(element, "type");
        block.type = type && type->is_string() ? noteBlockTypeFromName(json::toText(type->get<std::string>()))
                                               : NoteBlockType::paragraph;
        block.text = json::optionalText(element, "text").value_or(QString());
        const qint64 indent = json::optionalWholeNumber(element, "indent").value_or(0);
        block.indent = static_cast<int>(
            std::clamp<qint64>(indent, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        blocks.append(std::move(block));
    }
    return blocks;
}

}  // namespace vellis
