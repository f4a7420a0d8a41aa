#include "features/notes/providers/DbRecoveryGate.h"

#include "base/framework/DbRecoveryPromptController.h"
#include "features/notes/providers/NotesProviderTexts.h"
#include "ui/theme/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellis {
namespace {

constexpr int columnWidth = 440;

}  // namespace

DbRecoveryGate::DbRecoveryGate(std::shared_ptr<DbRecoveryPromptController> prompt, std::function<void()> quit,
                               QWidget* parent)
    : QWidget(parent),
      _prompt(std::move(prompt)),
      _title(new QLabel(QString::fromUtf8(notestexts::recoveryTitle), this)),
      _body(new QLabel(this)),
      _continue(new QPushButton(QString::fromUtf8(notestexts::recoveryContinue), this)),
      _quit(new QPushButton(QString::fromUtf8(notestexts::recoveryQuit), this)) {
    setObjectName(QStringLiteral("DbRecoveryGate"));
    for (QLabel* label : {_title, _body}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter);
        label->setFixedWidth(columnWidth);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    for (QWidget* part : std::initializer_list<QWidget*>{_title, _body, _continue, _quit})
        layout->addWidget(part, 0, Qt::AlignHCenter);
    layout->addStretch();

    connect(_continue, &QPushButton::clicked, this, [this] { _prompt->confirmReset(); });
    connect(_quit, &QPushButton::clicked, this, [quit = std::move(quit)] {
        if (quit) quit();
    });
    connect(_prompt.get(), &StateNotifier::changed, this, &DbRecoveryGate::refresh);
    connect(&Theme::instance(), &Theme::changed, this, &DbRecoveryGate::applyTheme);
    applyTheme();
    refresh();
}

void DbRecoveryGate::refresh() {
    const DbRecoveryPrompt& prompt = _prompt->state();
    _body->setText(QString::fromUtf8(prompt.cause == LibrarySetAsideCause::damaged
                                         ? notestexts::recoveryBodyDamaged
                                         : notestexts::recoveryBody));
    setVisible(prompt.raised);
    if (prompt.raised) raise();
}

void DbRecoveryGate::applyTheme() {
    const VellisColors palette = colors(this);
    const VellisType styles = type(this);
    const double scale = Theme::instance().textScale();
    _title->setFont(styles.title.font(scale));
    _body->setFont(styles.body.font(scale));
    for (QLabel* label : {_title, _body}) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, label == _title ? palette.ink : palette.muted);
        label->setPalette(colours);
    }
    for (QPushButton* button : {_continue, _quit}) button->setFont(styles.uiStrong.font(scale));
    update();
}

void DbRecoveryGate::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colors(this).paper);
}

}  // namespace vellis
