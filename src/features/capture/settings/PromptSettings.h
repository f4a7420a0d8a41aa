#pragma once

#include "base/framework/EnumNames.h"
#include "core/pipeline/shaping/ShapingPrompts.h"

#include <QString>

#include <utility>

namespace vellis {

// Which set of built-in prompts suits the effective language model: standard for the Gemma
// models, compact for the others. Both sets are the same today.
enum class PromptProfile { standard, compact };

template <>
struct EnumNames<PromptProfile> {
    static constexpr const char* typeName = "PromptProfile";
    static constexpr std::pair<PromptProfile, const char*> table[] = {{PromptProfile::standard, "standard"},
                                                                      {PromptProfile::compact, "compact"}};
};

// The three shaping prompts in force, built-in ones included.
struct PromptSettings {
    QString promptOutline;
    QString promptProse;
    QString promptSummary;

    static PromptSettings defaultsFor(PromptProfile profile);

    const QString& text(PromptKind kind) const;
    PromptSettings with(PromptKind kind, QString text) const;

    bool operator==(const PromptSettings&) const = default;
};

}  // namespace vellis
