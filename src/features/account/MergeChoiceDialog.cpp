/*
 * Asks how local and synced notes should be combined, and suspends the calling coroutine until
 * there is an answer. The dialog is a frame with one row per strategy, placed in a modal overlay.
 * Confirming finishes the overlay with the checked row's button id, which is the strategy's
 * integer value, and the coroutine casts it back. A missing window or an invalid result gives
 * nullopt, which callers must keep apart from a choice.
 */
#include "features/account/MergeChoiceDialog.h"

#include "features/account/MergeChoiceTexts.h"
#include "features/account/MergeOptionRow.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/DialogButton.h"
#include "ui/widgets/DialogFrame.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/VellisHost.h"

#include <QButtonGroup>
#include <QVBoxLayout>

namespace vellis {

QCoro::Task<std::optional<MergeStrategy>> showMergeChoiceDialog(QWidget* context) {
    QWidget* window = VellisHost::windowFor(context);
    if (!window) co_return std::nullopt;
    const VellisTheme theme = Theme::of(window);
    auto* frame = new DialogFrame(QString::fromUtf8(mergetexts::title), window);
    frame->setMaxWidth(MergeChoiceDialog::kMaxWidth);
    frame->addMessage(QString::fromUtf8(mergetexts::message));

    struct Option {
        MergeStrategy strategy;
        const char* name;
        const char* label;
        const char* badge;
        const char* description;
    };
    const Option options[] = {
        {MergeStrategy::autoMerge, "merge-option-autoMerge", mergetexts::autoMergeLabel,
         mergetexts::recommended, mergetexts::autoMergeDescription},
        {MergeStrategy::keepSeparate, "merge-option-keepSeparate", mergetexts::keepSeparateLabel, "",
         mergetexts::keepSeparateDescription},
        {MergeStrategy::discardLocal, "merge-option-discardLocal", mergetexts::discardLocalLabel, "",
         mergetexts::discardLocalDescription},
    };
    auto* choices = new QWidget(frame);
    auto* column = new QVBoxLayout(choices);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(theme.space.sm));
    auto* group = new QButtonGroup(choices);
    for (const Option& option : options) {
        auto* row = new MergeOptionRow(QString::fromUtf8(option.label), QString::fromUtf8(option.badge),
                                       QString::fromUtf8(option.description), choices);
        row->setObjectName(QString::fromLatin1(option.name));
        // Using the strategy's value as the id saves a lookup later. QButtonGroup reads -1 as
        // "assign an id" and also returns it for "nothing checked", so no strategy may have that
        // value.
        group->addButton(row, int(option.strategy));
        column->addWidget(row);
    }
    // An exclusive group keeps its checked button until another is chosen, so with this start
    // value a confirm click finds a checked row.
    group->button(int(MergeStrategy::autoMerge))->setChecked(true);
    frame->addBody(choices);

    auto* confirm =
        new DialogButton(QString::fromUtf8(mergetexts::confirm), DialogButton::Kind::Filled, frame);
    confirm->setObjectName(QStringLiteral("dialog-confirm"));
    confirm->setFill(theme.colors.accent);
    confirm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    frame->addBody(confirm);

    auto* overlay = new ModalOverlay(window, withAlpha(Qt::black, kDimBarrierAlpha), false);
    overlay->setContent(frame, &DialogFrame::placement);
    overlay->open();
    // With the overlay as context object, the connection ends when the overlay is destroyed, and
    // the lambda can't run on a dead pointer.
    QObject::connect(confirm, &QAbstractButton::clicked, overlay,
                     [overlay, group] { overlay->finish(group->checkedId()); });
    // Neither the context nor the window is used after this wait, since both may be gone when the
    // coroutine resumes.
    const QVariant result = co_await overlay->result();
    if (!result.isValid()) co_return std::nullopt;
    co_return static_cast<MergeStrategy>(result.toInt());
}

}  // namespace vellis
