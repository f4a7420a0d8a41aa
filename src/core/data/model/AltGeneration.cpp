#include "core/data/model/AltGeneration.h"

#include "core/data/model/BlockListJson.h"
#include "core/data/model/DataFormatError.h"

namespace vellis {

namespace {
QStringList linesFromJson(const json::Json* array) {
    QStringList lines;
    if (!array) return lines;
    if (!array->is_array()) throw DataFormatError("summary is not an array");
    for (const json::Json& line : *array) {
        if (!line.is_string()) throw DataFormatError("summary line is not text");
        lines.append(json::toText(line.get<std::string>()));
    }
    return lines;
}
}  // namespace

json::Json AltGeneration::toMap() const {
    json::Json map = json::Json::object();
    map["style"] = json::fromText(noteStyleName(style));
    map["title"] = json::fromText(title);
    map["blocks"] = blocksToJson(blocks);
    json::Json lines = json::Json::array();
    for (const QString& line : summary) lines.push_back(json::fromText(line));
    map["summary"] = std::move(lines);
    return map;
}

QString AltGeneration::encode() const {
    return json::writeCompact(toMap());
}

std::optional<AltGeneration> AltGeneration::decode(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const std::optional<json::Json> parsed = json::parse(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    try {
        AltGeneration generation;
        const json::Json* style = json::member(*parsed, "style");
        generation.style = style && style->is_string() && style->get<std::string>() == "prose"
                               ? NoteStyle::prose
                               : NoteStyle::outline;
        generation.title = json::optionalText(*parsed, "title").value_or(QString());
        if (const json::Json* blocks = json::member(*parsed, "blocks"))
            generation.blocks = blocksFromJson(*blocks);
        generation.summary = linesFromJson(json::member(*parsed, "summary"));
        return generation;
    } catch (const DataFormatError&) {
        return std::nullopt;
    }
}

}  // namespace vellis
