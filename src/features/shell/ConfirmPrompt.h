#pragma once

#include "core/framework/Provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vellis {

// How the shell asks a yes-or-no question: the shared confirmation dialog. true only for the
// confirm button; false for cancel; nothing when dismissed.
struct ConfirmPrompt {
    std::function<QCoro::Task<std::optional<bool>>(QWidget* context, QString title, QString message,
                                                   QString confirmLabel)>
        ask;
};

std::shared_ptr<ConfirmPrompt> sharedConfirmDialog();

inline const Provider<ConfirmPrompt> confirmPromptProvider{"confirmPrompt",
                                                           [](Ref&) { return sharedConfirmDialog(); }};

}  // namespace vellis
