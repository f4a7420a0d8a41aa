#pragma once

#include <QString>

namespace vellis {

// The speech model chosen in the capture settings.
enum class AsrModel { Base, Small, LargeTurbo };

// The model's name on the model host and in its file name ("ggml-" + name + ".bin").
inline QString asrModelName(AsrModel model) {
    switch (model) {
        case AsrModel::Base:
            return QStringLiteral("base");
        case AsrModel::Small:
            return QStringLiteral("small");
        case AsrModel::LargeTurbo:
            return QStringLiteral("large-v3-turbo");
    }
    return QStringLiteral("base");
}

}  // namespace vellis
