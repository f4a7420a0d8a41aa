#include "features/capture/settings/PromptSettings.h"

namespace vellis {

PromptSettings PromptSettings::defaultsFor(PromptProfile) {
    return {defaultPrompt(PromptKind::outline), defaultPrompt(PromptKind::prose),
            defaultPrompt(PromptKind::summary)};
}

const QString& PromptSettings::text(PromptKind kind) const {
    switch (kind) {
        case PromptKind::prose:
            return promptProse;
        case PromptKind::summary:
            return promptSummary;
        case PromptKind::outline:
            break;
    }
    return promptOutline;
}

PromptSettings PromptSettings::with(PromptKind kind, QString text) const {
    PromptSettings next = *this;
    switch (kind) {
        case PromptKind::outline:
            next.promptOutline = std::move(text);
            break;
        case PromptKind::prose:
            next.promptProse = std::move(text);
            break;
        case PromptKind::summary:
            next.promptSummary = std::move(text);
            break;
    }
    return next;
}

}  // namespace vellis
