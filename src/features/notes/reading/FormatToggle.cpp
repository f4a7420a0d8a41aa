#include "features/notes/reading/FormatToggle.h"

#include "features/notes/reading/ReadingTexts.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/VellisSegmented.h"

#include <QHBoxLayout>

namespace vellis {

FormatToggle::FormatToggle(NoteStyle style, std::function<void(NoteStyle)> onChoose, QWidget* parent)
    : QWidget(parent) {
    const VellisTheme theme = Theme::of(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(theme.space.md));
    auto* label = new PlainTextBlock(QString::fromUtf8(readingtexts::format), theme.type.label,
                                     theme.colors.muted, this);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(label, 0, Qt::AlignVCenter);
    const int shown = style == NoteStyle::prose ? 1 : 0;
    VellisSegmented::Options options;
    options.labels = {QString::fromUtf8(readingtexts::outline), QString::fromUtf8(readingtexts::prose)};
    options.icons = {VellisIcons::bulletList(), VellisIcons::paragraph()};
    options.showLabels = false;
    options.selected = shown;
    options.onChanged = [shown, onChoose = std::move(onChoose)](int index) {
        if (index == shown || !onChoose) return;
        onChoose(index == 1 ? NoteStyle::prose : NoteStyle::outline);
    };
    _segmented = new VellisSegmented(std::move(options), this);
    row->addWidget(_segmented, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

}  // namespace vellis
