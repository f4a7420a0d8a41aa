// The account's cloud-processing operations: each takes a fresh access token, then runs the
// client's call with it.
#include "core/sync/AccountController.h"

namespace vellis {
namespace {

// An expired pointer means the last owner of the flag has let go of it, which can happen while a
// coroutine is suspended.
void requireAlive(const std::weak_ptr<bool>& alive) {
    if (alive.expired()) throw AccountStateError(QStringLiteral("the account was closed"));
}

}  // namespace

QCoro::Task<ZovEstimate> AccountController::zovEstimate() {
    // Copied into the coroutine's frame before the first suspension, since the member itself
    // cannot be read once the controller is gone.
    const std::weak_ptr<bool> alive = _alive;
    const QString token = co_await freshToken();
    // Has to stand between the wait for the token and the use of _api, which is a member too.
    requireAlive(alive);
    ZovEstimate estimate = co_await _api->getZovEstimate(token);
    co_return estimate;
}

QCoro::Task<> AccountController::processCloudTranscribe(CloudTranscribeArgs args) {
    const std::weak_ptr<bool> alive = _alive;
    const QString token = co_await freshToken();
    requireAlive(alive);
    co_await _api->processZovTranscribe(std::move(args), token);
}

QCoro::Task<> AccountController::processCloudStructure(CloudStructureArgs args) {
    const std::weak_ptr<bool> alive = _alive;
    const QString token = co_await freshToken();
    requireAlive(alive);
    co_await _api->processZovStructure(std::move(args), token);
}

}  // namespace vellis
