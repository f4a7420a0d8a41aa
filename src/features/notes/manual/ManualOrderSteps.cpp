#include "features/notes/manual/ManualOrderSteps.h"

namespace vellis {

QCoro::Task<> confirmManualOrder(std::shared_ptr<ManualEditController> edit,
                                 std::shared_ptr<SortController> sort, OrderWrite write) {
    if (!edit->state().active) co_return;
    const QStringList ids = edit->state().ids;
    co_await write(ids);
    sort->set(NoteSort::manual, true);
    edit->end();
}

QCoro::Task<> reseedManualOrder(std::shared_ptr<ManualEditController> edit,
                                std::function<QCoro::Task<QStringList>()> read) {
    const QStringList ids = co_await read();
    edit->reseed(ids);
}

}  // namespace vellis
