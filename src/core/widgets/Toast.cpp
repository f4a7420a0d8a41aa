/*
 * Forwards toast calls to the host that VellisHost hands out at that moment; without a host,
 * showing drops the request and hiding does nothing, so callers need no check.
 */
#include "core/widgets/Toast.h"

#include "core/widgets/ToastHost.h"
#include "core/widgets/VellisHost.h"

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
