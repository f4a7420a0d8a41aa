#include "features/notes/manual/ListSortMenus.h"

#include "features/notes/manual/ManualTexts.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/SheetMenu.h"

namespace vellis {

namespace {

struct Entry {
    NoteSort sort;
    const char* label;
};

constexpr Entry kEntries[] = {{NoteSort::dateCreated, manualtexts::dateCreated},
                              {NoteSort::dateModified, manualtexts::lastModified},
                              {NoteSort::title, manualtexts::title},
                              {NoteSort::manual, manualtexts::manualOrder}};

}  // namespace

QList<SheetMenuItem> listSortMenuItems(NoteSortOrder current, bool manualEditable,
                                       std::function<void(NoteSort)> onPick) {
    QList<SheetMenuItem> items;
    for (const Entry& entry : kEntries) {
        SheetMenuItem item;
        item.label = QString::fromUtf8(entry.label);
        item.selected = entry.sort == current.sort;
        if (item.selected && entry.sort != NoteSort::manual)
            item.trailingIcon = current.ascending ? VellisIcons::arrowUp() : VellisIcons::arrowDown();
        if (item.selected && entry.sort == NoteSort::manual && manualEditable)
            item.trailingIcon = VellisIcons::pen();
        item.onTap = [onPick, sort = entry.sort] { onPick(sort); };
        items << item;
    }
    return items;
}

QCoro::Task<> showListSortMenu(QWidget* anchor, NoteSortOrder current, bool manualEditable,
                               std::function<void(NoteSort)> onPick) {
    co_await showSheetMenu(anchor, listSortMenuItems(current, manualEditable, std::move(onPick)));
}

QList<SheetMenuItem> presetMenuItems(std::function<void(NoteSortOrder)> onPick) {
    QList<SheetMenuItem> items;
    for (const Entry& entry : kEntries) {
        if (entry.sort == NoteSort::manual) continue;
        SheetMenuItem item;
        item.label = QString::fromUtf8(entry.label);
        item.onTap = [onPick, order = NoteSortOrder{entry.sort, entry.sort == NoteSort::title}] {
            onPick(order);
        };
        items << item;
    }
    return items;
}

QCoro::Task<> showPresetMenu(QWidget* anchor, std::function<void(NoteSortOrder)> onPick) {
    co_await showSheetMenu(anchor, presetMenuItems(std::move(onPick)));
}

}  // namespace vellis
