#include "core/pipeline/models/LlmModel.h"

namespace vellis {

QString llmModelName(LlmModel model) {
    switch (model) {
        case LlmModel::E2b:
            return QStringLiteral("e2b");
        case LlmModel::E4b:
            return QStringLiteral("e4b");
        case LlmModel::Minicpm:
            return QStringLiteral("minicpm");
    }
    return QStringLiteral("e2b");
}

std::optional<LlmModel> llmModelFromName(const QString& name) {
    for (LlmModel model : {LlmModel::E2b, LlmModel::E4b, LlmModel::Minicpm}) {
        if (llmModelName(model) == name) return model;
    }
    return std::nullopt;
}

}  // namespace vellis
