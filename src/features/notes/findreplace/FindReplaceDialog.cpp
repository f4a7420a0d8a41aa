#include "features/notes/findreplace/FindReplaceDialog.h"

#include "features/notes/findreplace/FindReplaceTexts.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/DialogButton.h"
#include "ui/widgets/DialogFrame.h"
#include "ui/widgets/KitTexts.h"
#include "ui/widgets/ModalOverlay.h"
#include "ui/widgets/NameField.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/VellisHost.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace vellis {

namespace {

constexpr double kInertOpacity = 0.4;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString countLine(const QString& find, int count) {
    if (find.isEmpty()) return {};
    if (count == 0) return text(findreplacetexts::noMatches);
    return text(count == 1 ? findreplacetexts::oneMatch : findreplacetexts::manyMatches).arg(count);
}

}  // namespace

QCoro::Task<std::optional<FindReplaceAnswer>> showFindReplaceDialog(
    QWidget* context, std::function<int(const QString&)> countMatches) {
    QWidget* window = VellisHost::windowFor(context);
    if (!window) co_return std::nullopt;
    const VellisTheme theme = Theme::of(window);
    auto* frame = new DialogFrame(text(findreplacetexts::title), window);
    frame->addMessage(text(findreplacetexts::message));

    auto* fields = new QWidget(frame);
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(theme.space.sm));
    auto* find = new NameField(text(findreplacetexts::findHint), QString(), fields);
    find->setObjectName(QStringLiteral("find-field"));
    auto* replace = new NameField(text(findreplacetexts::replaceHint), QString(), fields);
    replace->setObjectName(QStringLiteral("replace-field"));
    auto* count = new PlainTextBlock(QString(), theme.type.ui, theme.colors.muted, fields);
    count->setObjectName(QStringLiteral("match-count"));
    column->addWidget(find);
    column->addWidget(replace);
    column->addWidget(count);
    frame->addBody(fields);

    auto* cancel = frame->addSecondaryAction(kittexts::cancel);
    cancel->setObjectName(QStringLiteral("dialog-cancel"));
    auto* submit = frame->addPrimaryAction(text(findreplacetexts::replace), theme.colors.accent);
    submit->setObjectName(QStringLiteral("dialog-confirm"));
    auto* fade = new QGraphicsOpacityEffect(submit);
    submit->setGraphicsEffect(fade);

    // The dialog's one piece of state: the matches of the find text as last typed.
    auto matches = std::make_shared<int>(0);
    auto showCount = [=](const QString& findText) {
        count->setText(countLine(findText, *matches));
        count->setColor(*matches != 0 ? theme.colors.accent : theme.colors.muted);
        submit->setText(*matches < 1 ? text(findreplacetexts::replace)
                                     : text(findreplacetexts::replaceCount).arg(*matches));
        submit->setEnabled(*matches >= 1);
        fade->setOpacity(*matches >= 1 ? 1.0 : kInertOpacity);
        submit->updateGeometry();
    };
    showCount(QString());

    auto* overlay = new ModalOverlay(window, withAlpha(Qt::black, kDimBarrierAlpha), true);
    overlay->setContent(frame, &DialogFrame::placement);
    overlay->open();
    QObject::connect(find, &QLineEdit::textChanged, overlay, [=](const QString& findText) {
        *matches = countMatches(findText);
        showCount(findText);
    });
    auto finish = [=] {
        if (*matches != 0) overlay->finish(QStringList{find->text(), replace->text()});
    };
    QObject::connect(submit, &QAbstractButton::clicked, overlay, finish);
    QObject::connect(replace, &QLineEdit::returnPressed, overlay, finish);
    QObject::connect(cancel, &QAbstractButton::clicked, overlay, [overlay] { overlay->finish(); });
    find->setFocus(Qt::PopupFocusReason);

    const QVariant result = co_await overlay->result();
    if (!result.isValid()) co_return std::nullopt;
    const QStringList pair = result.toStringList();
    co_return FindReplaceAnswer{pair.value(0), pair.value(1)};
}

}  // namespace vellis
