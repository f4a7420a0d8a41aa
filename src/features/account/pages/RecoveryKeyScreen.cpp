#include "features/account/pages/RecoveryKeyScreen.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "core/sync/AccountController.h"
#include "core/sync/crypto/RecoveryKit.h"
#include "features/account/RecoveryKitSave.h"
#include "features/account/pages/AccountButtons.h"
#include "features/account/pages/AccountPageFrame.h"
#include "features/account/pages/AccountPageTexts.h"
#include "features/account/pages/AccountText.h"
#include "features/account/pages/KeyActionButton.h"
#include "features/account/providers/AccountProviders.h"
#include "features/notes/NoteScreens.h"
#include "features/shell/FilePicker.h"
#include "router/AppRouterProvider.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcons.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace vellis {
namespace {

constexpr double kKeyTextSize = 15;
constexpr int kKeyBoxPadding = 14;

// The key as selectable text in a full-width framed box, broken anywhere (it has no blanks).
class KeyBox : public QWidget {
public:
    KeyBox(const QString& key, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("recovery-key-box"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(kKeyBoxPadding, kKeyBoxPadding, kKeyBoxPadding, kKeyBoxPadding);
        text = new QTextEdit(this);
        text->setReadOnly(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setFrameShape(QFrame::NoFrame);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setWordWrapMode(QTextOption::WrapAnywhere);
        text->setAcceptRichText(false);
        text->viewport()->setAutoFillBackground(false);
        text->document()->setDocumentMargin(0);
        text->setPlainText(key);
        layout->addWidget(text);
        connect(text->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this](const QSizeF& size) { text->setFixedHeight(int(std::ceil(size.height()))); });
        applyTheme();
        connect(&Theme::instance(), &Theme::changed, this, [this] { applyTheme(); });
    }

    QTextEdit* text;

protected:
    void paintEvent(QPaintEvent*) override {
        const VellisTheme theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(theme.colors.surface);
        painter.setPen(QPen(theme.colors.hairline, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme.space.md,
                                theme.space.md);
    }

private:
    void applyTheme() {
        const VellisTheme theme = Theme::of(this);
        text->setFont(theme.type.mono.withSize(kKeyTextSize).font(Theme::instance().textScale()));
        QPalette palette = text->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, theme.colors.ink);
        palette.setColor(QPalette::Highlight, withAlpha(theme.colors.accent, 0.3));
        palette.setColor(QPalette::HighlightedText, theme.colors.ink);
        text->setPalette(palette);
        text->setFixedHeight(int(std::ceil(text->document()->size().height())));
        update();
    }
};

}  // namespace

RecoveryKeyScreen::RecoveryKeyScreen(ProviderContainer& container, AccountPageEnvironment environment,
                                     RecoveryKeyScreenArgs args, QWidget* parent)
    : QWidget(parent), _container(&container), _environment(std::move(environment)), _args(std::move(args)) {
    // No header: the page is left only through Continue.
    auto* frame = AccountPageFrame::fill(this, {std::nullopt, true, false});
    QVBoxLayout* column = frame->column();
    column->addWidget(AccountText::title(accounttexts::recoveryKeyTitle, frame));
    _intro = AccountText::intro(_args.flow == RecoveryKeyFlow::regenerate ? accounttexts::regeneratedKeyIntro
                                                                          : accounttexts::recoveryKeyIntro,
                                frame);
    column->addWidget(_intro);
    auto* keyBox = new KeyBox(_args.recoveryKey, frame);
    _keyBox = keyBox->text;
    column->addWidget(keyBox);
    _copyButton =
        new KeyActionButton(VellisIcons::copy(), accounttexts::copyToClipboard, accounttexts::copied);
    _saveButton =
        new KeyActionButton(VellisIcons::download(), accounttexts::saveRecoveryKit, accounttexts::saved);
    column->addWidget(new KeyActionRows(_copyButton, _saveButton, frame));
    _confirmation = new AcknowledgementRow(accounttexts::keySavedStatement, false, frame);
    column->addWidget(_confirmation);
    _continue = new AccountMainButton(accounttexts::continueLabel, frame);
    column->addWidget(_continue);
    column->addStretch(1);

    connect(_copyButton, &QAbstractButton::clicked, this, [this] { runDetached(copyKey()); });
    connect(_saveButton, &QAbstractButton::clicked, this, [this] { runDetached(saveKit()); });
    connect(_confirmation, &QAbstractButton::toggled, this, [this](bool checked) {
        _confirmed = checked;
        render();
    });
    connect(_continue, &QAbstractButton::clicked, this, &RecoveryKeyScreen::proceed);
    render();
}

QString RecoveryKeyScreen::shownKey() const {
    return _keyBox->toPlainText();
}

QString RecoveryKeyScreen::introText() const {
    return _intro->text();
}

QCoro::Task<> RecoveryKeyScreen::copyKey() {
    const QPointer<RecoveryKeyScreen> self(this);
    // Failures are not the page's to show; they reach the log of uncaught errors.
    co_await _environment.copyToClipboard(_args.recoveryKey);
    if (!self) co_return;
    _copied = true;
    render();
}

QCoro::Task<> RecoveryKeyScreen::saveKit() {
    if (!_container) co_return;
    const QPointer<RecoveryKeyScreen> self(this);
    const QString email = _container->read(accountControllerProvider)->state().email;
    const QString contents = buildRecoveryKitText(_environment.clock->nowLocal(), email, _args.recoveryKey);
    const std::shared_ptr<FilePicker> picker = _container->read(filePickerProvider);
    const bool saved = co_await saveRecoveryKit(picker, this, contents);
    if (!saved || !self) co_return;
    _kitSaved = true;
    render();
}

void RecoveryKeyScreen::proceed() {
    if (!_confirmed || !_container) return;
    const auto router = _container->read(appRouterProvider);
    if (_args.flow == RecoveryKeyFlow::regenerate)
        router->pop();
    else
        router->go(LibraryScreenArgs{});
}

void RecoveryKeyScreen::render() {
    _copyButton->setDone(_copied);
    _saveButton->setDone(_kitSaved);
    _continue->setEnabled(_confirmed);
}

}  // namespace vellis
