#include "core/pipeline/models/LlmModel.h"

namespace vellis {

QString llmModelName(LlmModel model) {
    switch (model) {
        case LlmModel::e2b:
            return QStringLiteral("e2b");
        case LlmModel::e4b:
            return QStringLiteral("e4b");
        case LlmModel::minicpm:
            return QStringLiteral("minicpm");
    }
    return QStringLiteral("e2b");
}

std::optional<LlmModel> llmModelFromName(const QString& name) {
    for (LlmModel model : {LlmModel::e2b, LlmModel::e4b, LlmModel::minicpm}) {
        if (llmModelName(model) == name) return model;
    }
    return std::nullopt;
}

}  // namespace vellis
