#include "ui/widgets/note/ListItemBlock.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/note/NoteBlockStyles.h"
#include "ui/widgets/note/TaskCheckBox.h"

#include <QHBoxLayout>

namespace vellis {

using namespace noteblock;

ListItemBlock::ListItemBlock(const BlockPlan& plan, std::function<void(bool)> onToggle,
                             std::shared_ptr<UrlOpener> opener, QWidget* parent)
    : QWidget(parent), _plan(plan) {
    const VellisTheme theme = Theme::of(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(plan.indent * kListIndentStep), 0, 0, int(kListSpaceBelow));
    row->setSpacing(int(kListMarkerGap));
    if (plan.kind == BlockViewKind::task) {
        _box = new TaskCheckBox(plan.checked, std::move(onToggle), this);
        row->addWidget(_box, 0, Qt::AlignTop);
    } else {
        const QString marker =
            plan.kind == BlockViewKind::numbered ? numberMarker(plan.number) : bulletMarker(plan.indent);
        _marker = new PlainTextBlock(marker, theme.type.body, theme.colors.accent, this);
        _marker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        row->addWidget(_marker, 0, Qt::AlignTop);
    }
    _text = new InlineRich(plan.text, theme.type.body, theme.colors.ink, std::move(opener), this);
    row->addWidget(_text, 1);
    connect(&Theme::instance(), &Theme::changed, this, &ListItemBlock::applyTheme);
    applyTheme();
}

QString ListItemBlock::bulletMarker(int indent) {
    return indent <= 0 ? QStringLiteral("—") : QStringLiteral("·");
}

QString ListItemBlock::numberMarker(int number) {
    return QString::number(number) + QLatin1Char('.');
}

QString ListItemBlock::marker() const {
    return _marker ? _marker->text() : QString();
}

void ListItemBlock::applyTheme() {
    const VellisTheme theme = Theme::of(this);
    if (_marker) {
        _marker->setStyle(theme.type.body);
        _marker->setColor(theme.colors.accent);
    }
    const bool ticked = _plan.kind == BlockViewKind::task && _plan.checked;
    _text->setLook(theme.type.body, ticked ? theme.colors.muted : theme.colors.ink);
    _text->setStruckThrough(ticked);
}

}  // namespace vellis
