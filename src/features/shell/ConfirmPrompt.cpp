#include "features/shell/ConfirmPrompt.h"

#include "ui/widgets/Dialogs.h"
#include "ui/widgets/KitTexts.h"

namespace vellis {

std::shared_ptr<ConfirmPrompt> sharedConfirmDialog() {
    auto prompt = std::make_shared<ConfirmPrompt>();
    prompt->ask = [](QWidget* context, QString title, QString message, QString confirmLabel) {
        return showConfirmDialog(context, std::move(title), std::move(message), std::move(confirmLabel));
    };
    prompt->askNeutral = [](QWidget* context, QString title, QString message, QString confirmLabel) {
        return showConfirmDialog(context, std::move(title), std::move(message), std::move(confirmLabel),
                                 kittexts::cancel, false);
    };
    return prompt;
}

}  // namespace vellis
