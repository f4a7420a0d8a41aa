#pragma once

#include "base/framework/Provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QWidget;

namespace vellis {

// How the shell asks a yes-or-no question: the shared confirmation dialog. true only for the
// confirm button; false for cancel; nothing when dismissed.
struct ConfirmPrompt {
    std::function<QCoro::Task<std::optional<bool>>(QWidget* context, QString title, QString message,
                                                   QString confirmLabel)>
        ask;
    // The same question when nothing is destroyed: the confirm button in the accent colour.
    // Unset (as in scripted prompts), the question goes through ask.
    std::function<QCoro::Task<std::optional<bool>>(QWidget* context, QString title, QString message,
                                                   QString confirmLabel)>
        askNeutral;

    QCoro::Task<std::optional<bool>> askPlain(QWidget* context, QString title, QString message,
                                              QString confirmLabel) const {
        return askNeutral ? askNeutral(context, std::move(title), std::move(message), std::move(confirmLabel))
                          : ask(context, std::move(title), std::move(message), std::move(confirmLabel));
    }
};

std::shared_ptr<ConfirmPrompt> sharedConfirmDialog();

inline const Provider<ConfirmPrompt> confirmPromptProvider{"confirmPrompt",
                                                           [](Ref&) { return sharedConfirmDialog(); }};

}  // namespace vellis
