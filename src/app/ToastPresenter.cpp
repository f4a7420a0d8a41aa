#include "app/ToastPresenter.h"

#include "core/app/EventLog.h"

namespace vellis {

std::shared_ptr<ToastPresenter> sharedToastPresenter() {
    auto presenter = std::make_shared<ToastPresenter>();
    presenter->show = [](const QString& message) {
        EventLog::shared().log(QStringLiteral("toast"), message);
    };
    return presenter;
}

}  // namespace vellis
