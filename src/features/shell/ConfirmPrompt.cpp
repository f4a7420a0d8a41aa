#include "features/shell/ConfirmPrompt.h"

namespace vellis {

std::shared_ptr<ConfirmPrompt> sharedConfirmDialog() {
    auto prompt = std::make_shared<ConfirmPrompt>();
    prompt->ask = [](QWidget*, QString, QString, QString) -> QCoro::Task<std::optional<bool>> {
        co_return std::nullopt;
    };
    return prompt;
}

}  // namespace vellis
