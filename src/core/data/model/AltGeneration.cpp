#include "core/data/model/AltGeneration.h"

#include "core/data/model/BlockListJson.h"
#include "core/data/model/DataFormatError.h"

namespace vellis {

namespace {
QStringList linesFromJson(const jsonio::Json* array) {
    QStringList lines;
    if (!array) return lines;
    if (!array->is_array()) throw DataFormatError("summary is not an array");
    for (const jsonio::Json& line : *array) {
        if (!line.is_string()) throw DataFormatError("summary line is not text");
        lines.append(jsonio::toText(line.get<std::string>()));
    }
    return lines;
}
}  // namespace

jsonio::Json AltGeneration::toMap() const {
    jsonio::Json map = jsonio::Json::object();
    map["style"] = jsonio::fromText(noteStyleName(style));
    map["title"] = jsonio::fromText(title);
    map["blocks"] = blocksToJson(blocks);
    jsonio::Json lines = jsonio::Json::array();
    for (const QString& line : summary) lines.push_back(jsonio::fromText(line));
    map["summary"] = std::move(lines);
    return map;
}

QString AltGeneration::encode() const {
    return jsonio::writeCompact(toMap());
}

std::optional<AltGeneration> AltGeneration::decode(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const std::optional<jsonio::Json> parsed = jsonio::parse(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    try {
        AltGeneration generation;
        const jsonio::Json* style = jsonio::member(*parsed, "style");
        generation.style = style && style->is_string() && style->get<std::string>() == "prose"
                               ? NoteStyle::prose
                               : NoteStyle::outline;
        generation.title = jsonio::optionalText(*parsed, "title").value_or(QString());
        if (const jsonio::Json* blocks = jsonio::member(*parsed, "blocks"))
            generation.blocks = blocksFromJson(*blocks);
        generation.summary = linesFromJson(jsonio::member(*parsed, "summary"));
        return generation;
    } catch (const DataFormatError&) {
        return std::nullopt;
    }
}

}  // namespace vellis
