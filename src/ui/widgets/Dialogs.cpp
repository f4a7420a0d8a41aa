/*
 * Runs each shared dialog as a coroutine: find the window, fill a DialogFrame, open it in a
 * ModalOverlay, connect the buttons and wait for the overlay's result. The buttons do not touch
 * the coroutine; they call finish() on the overlay, which stores the value and resumes the wait.
 * An invalid QVariant stands for no answer and becomes nullopt where the dialog returns a value.
 */
#include "ui/widgets/Dialogs.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/DialogButton.h"
#include "ui/widgets/DialogFrame.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/NameField.h"
#include "ui/widgets/VellisHost.h"

namespace vellis {

namespace {

// Opens `frame` modally over the window; the overlay is the frame's owner from here on.
ModalOverlay* openDialog(QWidget* window, DialogFrame* frame) {
    auto* overlay = new ModalOverlay(window, withAlpha(Qt::black, kDimBarrierAlpha), true);
    // The content goes in before open(), which lays it out again through the same placement
    // function and then shows the overlay.
    overlay->setContent(frame, &DialogFrame::placement);
    overlay->open();
    return overlay;
}

}  // namespace

// The strings are taken by value because the coroutine outlives the caller's full expression once
// it suspends; references could dangle.
QCoro::Task<std::optional<bool>> showConfirmDialog(QWidget* context, QString title, QString message,
                                                   QString confirmLabel, QString cancelLabel,
                                                   bool destructive) {
    QWidget* window = VellisHost::windowFor(context);
    if (!window) co_return std::nullopt;
    const VellisTheme theme = Theme::of(window);
    auto* frame = new DialogFrame(title, window);
    frame->addMessage(message);
    auto* cancel = frame->addSecondaryAction(cancelLabel);
    cancel->setObjectName(QStringLiteral("dialog-cancel"));
    auto* confirm = frame->addPrimaryAction(confirmLabel,
                                            destructive ? VellisColors::destructive() : theme.colors.accent);
    confirm->setObjectName(QStringLiteral("dialog-confirm"));
    ModalOverlay* overlay = openDialog(window, frame);
    // The overlay is the context object, so the connection ends with it and the captured pointer
    // is not used after its destruction.
    QObject::connect(cancel, &QAbstractButton::clicked, overlay, [overlay] { overlay->finish(false); });
    QObject::connect(confirm, &QAbstractButton::clicked, overlay, [overlay] { overlay->finish(true); });
    const QVariant result = co_await overlay->result();
    // The cancel button's false is a valid QVariant and comes back as an engaged optional holding
    // false; only an invalid result becomes nullopt.
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toBool();
}

QCoro::Task<> showInfoDialog(QWidget* context, QString title, QString message) {
    QWidget* window = VellisHost::windowFor(context);
    if (!window) co_return;
    auto* frame = new DialogFrame(title, window);
    frame->addMessage(message);
    auto* ok = frame->addPrimaryAction(kittexts::ok, Theme::of(window).colors.accent);
    ok->setObjectName(QStringLiteral("dialog-confirm"));
    ModalOverlay* overlay = openDialog(window, frame);
    QObject::connect(ok, &QAbstractButton::clicked, overlay, [overlay] { overlay->finish(true); });
    co_await overlay->result();
}

QCoro::Task<std::optional<QString>> showNameDialog(QWidget* context, QString hint, QString title,
                                                   QString confirmLabel, QString initial) {
    QWidget* window = VellisHost::windowFor(context);
    if (!window) co_return std::nullopt;
    auto* frame = new DialogFrame(title, window);
    auto* field = new NameField(hint, initial, frame);
    frame->addBody(field);
    auto* cancel = frame->addSecondaryAction(kittexts::cancel);
    cancel->setObjectName(QStringLiteral("dialog-cancel"));
    auto* save = frame->addPrimaryAction(confirmLabel, Theme::of(window).colors.accent);
    save->setObjectName(QStringLiteral("dialog-confirm"));
    ModalOverlay* overlay = openDialog(window, frame);
    // Shared by the button and the Return key. Trimming comes before the test, so "  Ideas "
    // finishes with "Ideas", while a field of spaces does nothing and leaves the dialog open.
    auto submit = [overlay, field] {
        const QString name = field->text().trimmed();
        if (!name.isEmpty()) overlay->finish(name);
    };
    QObject::connect(cancel, &QAbstractButton::clicked, overlay, [overlay] { overlay->finish(); });
    QObject::connect(save, &QAbstractButton::clicked, overlay, submit);
    QObject::connect(field, &QLineEdit::returnPressed, overlay, submit);
    // This has to follow openDialog(), because open() gives the focus to the overlay itself and
    // would take it from the field.
    field->setFocus(Qt::PopupFocusReason);
    const QVariant result = co_await overlay->result();
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toString();
}

}  // namespace vellis
