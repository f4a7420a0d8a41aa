#include "base/framework/ManualEditController.h"

namespace vellis {

void ManualEditController::begin(QStringList ids, std::optional<QString> scope) {
    setState({true, std::move(ids), std::move(scope)});
}

void ManualEditController::reseed(QStringList ids) {
    if (!state().active) return;
    setState({true, std::move(ids), state().scope});
}

void ManualEditController::reorder(int from, int to) {
    if (!state().active) return;
    QStringList ids = state().ids;
    if (from < 0 || from >= ids.size() || to < 0 || to >= ids.size()) return;
    ids.move(from, to);
    setState({true, std::move(ids), state().scope});
}

void ManualEditController::end() {
    setState(ManualEditState{});
}

}  // namespace vellis
