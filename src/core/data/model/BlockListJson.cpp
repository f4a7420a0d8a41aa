#include "core/data/model/BlockListJson.h"

#include "core/data/model/DataFormatError.h"

#include <algorithm>
#include <limits>

namespace vellis {

jsonio::Json blocksToJson(const QList<NoteBlock>& blocks) {
    jsonio::Json array = jsonio::Json::array();
    for (const NoteBlock& block : blocks) {
        jsonio::Json object = jsonio::Json::object();
        object["type"] = jsonio::fromText(noteBlockTypeName(block.type));
        object["text"] = jsonio::fromText(block.text);
        object["indent"] = block.indent;
        array.push_back(std::move(object));
    }
    return array;
}

QList<NoteBlock> blocksFromJson(const jsonio::Json& array) {
    if (!array.is_array()) throw DataFormatError("block list is not an array");
    QList<NoteBlock> blocks;
    for (const jsonio::Json& element : array) {
        if (!element.is_object()) continue;
        NoteBlock block;
        const jsonio::Json* type = jsonio::member(element, "type");
        block.type = type && type->is_string()
                         ? noteBlockTypeFromName(jsonio::toText(type->get<std::string>()))
                         : NoteBlockType::paragraph;
        block.text = jsonio::optionalText(element, "text").value_or(QString());
        const qint64 indent = jsonio::optionalWholeNumber(element, "indent").value_or(0);
        block.indent = static_cast<int>(
            std::clamp<qint64>(indent, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        blocks.append(std::move(block));
    }
    return blocks;
}

}  // namespace vellis
