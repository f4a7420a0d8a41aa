#include "features/notes/add/AddSheetEntry.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "features/notes/add/AddSheet.h"

namespace vellis {

void AddSheet::show(QWidget* context) {
    if (_container && context) runDetached(showAddSheet(context, *_container));
}

const Provider<AddSheet> addSheetProvider{
    "addSheet", [](Ref& ref) { return std::make_shared<AddSheet>(ref.container()); }};

}  // namespace vellis
