#pragma once

#include <QString>

namespace vellis {

// The speech model chosen in the capture settings.
enum class AsrModel { base, small, largeTurbo };

// The model's name on the model host and in its file name ("ggml-" + name + ".bin").
inline QString asrModelName(AsrModel model) {
    switch (model) {
        case AsrModel::base:
            return QStringLiteral("base");
        case AsrModel::small:
            return QStringLiteral("small");
        case AsrModel::largeTurbo:
            return QStringLiteral("large-v3-turbo");
    }
    return QStringLiteral("base");
}

}  // namespace vellis
