#include "features/settings/PromptSettingsScreen.h"

#include "base/framework/ProviderContainer.h"
#include "features/capture/settings/PromptSettingsController.h"
#include "features/settings/SettingsTexts.h"
#include "features/settings/kit/PromptField.h"
#include "features/settings/kit/SettingsHeader.h"
#include "features/settings/kit/SettingsPage.h"
#include "features/settings/kit/ThemedText.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/GrainOverlay.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/TopScrollFade.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vellis {

using namespace settingstexts;

PromptSettingsScreen::PromptSettingsScreen(ProviderContainer& container, bool inPane, QWidget* parent)
    : QWidget(parent), _container(container), _inPane(inPane) {
    const VellisSpacing& space = VellisSpacing::standard();
    _save = new SettingsTextButton(settingstexts::save, [this] { save(); });
    _header = new SettingsHeader(modelPrompts, [this] { close(); }, _save);

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(int(space.lg), int(space.sm), int(space.lg), int(space.xl));
    column->setSpacing(int(space.xl));
    column->addWidget(new ThemedText(promptsIntro, settingsstyle::subtitle, TextTone::muted, content));
    column->addWidget(section(PromptKind::outline, outline, outlineDescription, content));
    column->addWidget(section(PromptKind::prose, prose, proseDescription, content));
    column->addWidget(section(PromptKind::summary, summary, summaryDescription, content));
    column->addStretch(1);
    auto* scroll = new QScrollArea();
    TopScrollFade* body = settingsScrollBody(scroll, content, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_header);
    layout->addWidget(body, 1);
    // In the pane the reading pane lays its own grain over the page.
    if (!inPane) (new GrainOverlay(this))->raise();
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QWidget* PromptSettingsScreen::section(PromptKind kind, const QString& label, const QString& description,
                                       QWidget* parent) {
    const VellisSpacing& space = VellisSpacing::standard();
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(space.xs));
    auto* heading = new QHBoxLayout();
    heading->addWidget(new ThemedText(label, settingsstyle::label, TextTone::muted, section), 1,
                       Qt::AlignVCenter);
    auto* reset = new SettingsTextButton(
        resetToDefault, [this, kind] { this->reset(kind); }, SettingsTextButton::Size::small, section);
    heading->addWidget(reset, 0, Qt::AlignVCenter);
    column->addLayout(heading);
    column->addWidget(new ThemedText(description, settingsstyle::subtitle, TextTone::muted, section));
    // Filled once: a prompt changed elsewhere while the page is open is not shown.
    auto* field = new PromptField(_container.read(promptSettingsProvider)->state().text(kind), section);
    column->addSpacing(int(space.xs));
    column->addWidget(field);
    _fields[kind] = field;
    _resets[kind] = reset;
    return section;
}

void PromptSettingsScreen::reset(PromptKind kind) {
    _fields.at(kind)->setPlainText(_container.read(promptSettingsProvider)->defaultFor(kind));
}

void PromptSettingsScreen::save() {
    const auto prompts = _container.read(promptSettingsProvider);
    for (const PromptKind kind : {PromptKind::outline, PromptKind::prose, PromptKind::summary})
        prompts->set(kind, _fields.at(kind)->text());
    showVellisToast(promptsSaved);
    close();
}

void PromptSettingsScreen::close() {
    leaveSettingsPage(_container, _inPane);
}

void PromptSettingsScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::of(this).colors.paper);
}

}  // namespace vellis
