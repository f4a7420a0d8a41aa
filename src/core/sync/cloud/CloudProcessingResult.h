#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace vellis {

// What the service sends with the end of a cloud run ("done").
struct CloudProcessingResult {
    // Markdown of an alternative rendition of the note, and its style name.
    QString altMarkdown;
    QString altStyle = QStringLiteral("prose");
    // The service's statistics of the run, passed on unchanged; none when it sent no object.
    std::optional<nlohmann::ordered_json> stats;
    QString summary;
};

}  // namespace vellis
