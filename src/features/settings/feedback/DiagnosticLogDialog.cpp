#include "features/settings/feedback/DiagnosticLogDialog.h"

#include "features/settings/SettingsTexts.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/DialogButton.h"
#include "ui/widgets/DialogFrame.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/VellisHost.h"

#include <QPlainTextEdit>

namespace vellis {
namespace {

// Wide enough for a log line to read, and a box that scrolls rather than a dialog that grows.
constexpr int kDialogWidth = 640;
constexpr int kLogBoxHeight = 320;

QString cssColor(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QPlainTextEdit* logBox(const QString& text, QWidget* parent) {
    const VellisTheme theme = Theme::of(parent);
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QStringLiteral("diagnostic-log"));
    box->setReadOnly(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setFont(theme.type.mono.font(Theme::instance().textScale()));
    box->setFixedHeight(kLogBoxHeight);
    box->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: %4px; selection-background-color: %5; }")
            .arg(cssColor(theme.colors.paper), cssColor(theme.colors.ink), cssColor(theme.colors.hairline))
            .arg(theme.space.radius)
            .arg(cssColor(theme.colors.accentSoft)));
    box->setPlainText(text);
    return box;
}

}  // namespace

QCoro::Task<> showDiagnosticLogDialog(QWidget* context, std::optional<QString> log) {
    QWidget* window = VellisHost::windowFor(context);
    if (!window) co_return;
    auto* frame = new DialogFrame(settingstexts::diagnosticLog, window);
    if (log && !log->isEmpty()) {
        frame->setMaxWidth(kDialogWidth);
        frame->addBody(logBox(*log, frame));
    } else {
        frame->addMessage(settingstexts::noDiagnosticEvents);
    }
    auto* close = frame->addPrimaryAction(settingstexts::closeLabel, Theme::of(window).colors.accent);
    close->setObjectName(QStringLiteral("dialog-confirm"));
    auto* overlay = new ModalOverlay(window, withAlpha(Qt::black, kDimBarrierAlpha), true);
    overlay->setContent(frame, &DialogFrame::placement);
    overlay->open();
    QObject::connect(close, &QAbstractButton::clicked, overlay, [overlay] { overlay->finish(true); });
    co_await overlay->result();
}

}  // namespace vellis
