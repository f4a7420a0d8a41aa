#pragma once

#include <QString>

#include <optional>

namespace vellis {

// The shaping language models the program knows. Stored by name ("e2b", "e4b", "minicpm").
enum class LlmModel { e2b, e4b, minicpm };

QString llmModelName(LlmModel model);
// The model stored under name; none for any other text.
std::optional<LlmModel> llmModelFromName(const QString& name);

}  // namespace vellis
