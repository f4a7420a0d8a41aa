#pragma once

#include "base/framework/Provider.h"

#include <QString>

#include <functional>
#include <memory>

namespace vellis {

// How the root view shows its toasts: the application's shared toast.
struct ToastPresenter {
    std::function<void(const QString& message)> show;
};

std::shared_ptr<ToastPresenter> sharedToastPresenter();

inline const Provider<ToastPresenter> toastPresenterProvider{"toastPresenter",
                                                             [](Ref&) { return sharedToastPresenter(); }};

}  // namespace vellis
