#pragma once

#include "ui/widgets/InlineRich.h"
#include "ui/widgets/note/NoteBlockPlan.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace vellis {

class PlainTextBlock;
class TaskCheckBox;

// A bullet, numbered or task item: a row indented by its nesting, the marker (or the task box),
// a gap, then the inline-marked text. A ticked task's label is `muted` and struck through.
class ListItemBlock : public QWidget {
    Q_OBJECT
public:
    // For a task, `onToggle` gets the opposite of the shown state; without it the box is inert.
    ListItemBlock(const BlockPlan& plan, std::function<void(bool checked)> onToggle,
                  std::shared_ptr<UrlOpener> opener, QWidget* parent = nullptr);

    InlineRich* textView() const { return _text; }
    TaskCheckBox* checkBox() const { return _box; }
    // The marker's text ("—", "·" or "n."); empty for a task.
    QString marker() const;

    // The marker of a plain bullet at a nesting depth, and of a numbered item.
    static QString bulletMarker(int indent);
    static QString numberMarker(int number);

private:
    void applyTheme();

    BlockPlan _plan;
    PlainTextBlock* _marker = nullptr;
    TaskCheckBox* _box = nullptr;
    InlineRich* _text;
};

}  // namespace vellis
