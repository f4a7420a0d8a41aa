#include "ui/widgets/Toast.h"

#include "ui/widgets/ToastHost.h"
#include "ui/widgets/VellisHost.h"

namespace vellis {

void showVellisToast(const QString& message, std::optional<ToastAction> action, int durationMs,
                     ToastLeading leading) {
    showVellisToast(ToastRequest{message, std::move(action), durationMs, std::move(leading)});
}

void showVellisToast(ToastRequest request) {
    if (ToastHost* host = VellisHost::toasts()) host->show(std::move(request));
}

void hideVellisToast() {
    if (ToastHost* host = VellisHost::toasts()) host->hide();
}

}  // namespace vellis
