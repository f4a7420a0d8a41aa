#include "app/ToastPresenter.h"

#include "ui/widgets/Toast.h"

namespace vellis {

std::shared_ptr<ToastPresenter> sharedToastPresenter() {
    auto presenter = std::make_shared<ToastPresenter>();
    presenter->show = [](const QString& message) { showVellisToast(message); };
    return presenter;
}

}  // namespace vellis
