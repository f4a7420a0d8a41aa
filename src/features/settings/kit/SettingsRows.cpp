#include "features/settings/kit/SettingsRows.h"

#include "features/settings/kit/SettingsPip.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/VellisSegmented.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vellis {
namespace {

QMargins rowMargins() {
    const VellisSpacing& space = VellisSpacing::standard();
    return QMargins(int(space.lg), int(space.md), int(space.lg), int(space.md));
}

// The title over the subtitle, in a column that takes the row's spare width.
QVBoxLayout* textColumn(ThemedText* title, ThemedText* subtitle) {
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(VellisSpacing::standard().xs / 2));
    column->addWidget(title);
    column->addWidget(subtitle);
    return column;
}

ThemedText* subtitleText(const QString& text, QWidget* parent) {
    auto* subtitle = new ThemedText(text, settingsstyle::subtitle, TextTone::muted, parent);
    subtitle->setVisible(!text.isEmpty());
    return subtitle;
}

}  // namespace

SettingsTappableRow::SettingsTappableRow(std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

QSize SettingsTappableRow::sizeHint() const {
    return layout() ? layout()->totalSizeHint() : QAbstractButton::sizeHint();
}

QSize SettingsTappableRow::minimumSizeHint() const {
    return layout() ? layout()->totalMinimumSize() : QAbstractButton::minimumSizeHint();
}

bool SettingsTappableRow::hasHeightForWidth() const {
    return layout() && layout()->hasHeightForWidth();
}

int SettingsTappableRow::heightForWidth(int width) const {
    return layout() ? layout()->totalHeightForWidth(width) : -1;
}

bool SettingsTappableRow::event(QEvent* event) {
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) update();
    return QAbstractButton::event(event);
}

void SettingsTappableRow::paintEvent(QPaintEvent*) {
    if (!underMouse() && !isDown()) return;
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), theme.space.radius, theme.space.radius);
    painter.fillPath(shape, theme.pressHighlight);
}

SettingsSectionLabel::SettingsSectionLabel(const QString& text, QWidget* parent)
    : QWidget(parent), _text(new ThemedText(text, settingsstyle::label, TextTone::muted, this)) {
    const VellisSpacing& space = VellisSpacing::standard();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(int(space.lg), int(space.xl), int(space.lg), int(space.sm));
    layout->addWidget(_text);
}

QString SettingsSectionLabel::text() const {
    return _text->text();
}

SettingsActionRow::SettingsActionRow(const QString& title, std::function<void()> onTap,
                                     const QString& subtitle, TextTone tone, QWidget* trailing,
                                     QWidget* parent)
    : SettingsTappableRow(std::move(onTap), parent),
      _title(new ThemedText(title, settingsstyle::title, tone, this)),
      _subtitle(subtitleText(subtitle, this)),
      _trailing(trailing) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(rowMargins());
    layout->setSpacing(int(VellisSpacing::standard().md));
    layout->addLayout(textColumn(_title, _subtitle), 1);
    if (_trailing) {
        _trailing->setParent(this);
        layout->addWidget(_trailing, 0, Qt::AlignVCenter);
    }
}

QString SettingsActionRow::title() const {
    return _title->text();
}

QString SettingsActionRow::subtitle() const {
    return _subtitle->text();
}

TextTone SettingsActionRow::tone() const {
    return _title->tone();
}

void SettingsActionRow::setTitle(const QString& title) {
    _title->setText(title);
}

void SettingsActionRow::setSubtitle(const QString& subtitle) {
    _subtitle->setText(subtitle);
    _subtitle->setVisible(!subtitle.isEmpty());
}

void SettingsActionRow::setTone(TextTone tone) {
    _title->setTone(tone);
}

SettingsInfoRow::SettingsInfoRow(const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent),
      _label(new ThemedText(label, settingsstyle::title, TextTone::ink, this)),
      _value(new ThemedText(value, settingsstyle::mono, TextTone::muted, this)) {
    _value->setAlignment(Qt::AlignRight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(rowMargins());
    layout->setSpacing(int(VellisSpacing::standard().md));
    layout->addWidget(_label, 1, Qt::AlignVCenter);
    layout->addWidget(_value, 1, Qt::AlignVCenter);
}

QString SettingsInfoRow::label() const {
    return _label->text();
}

QString SettingsInfoRow::value() const {
    return _value->text();
}

void SettingsInfoRow::setValue(const QString& value) {
    _value->setText(value);
}

SettingsSelectableRow::SettingsSelectableRow(const QString& title, std::function<void()> onTap, bool selected,
                                             const QString& subtitle, QWidget* parent)
    : SettingsTappableRow(std::move(onTap), parent),
      _title(new ThemedText(title, settingsstyle::title, TextTone::ink, this)),
      _subtitle(subtitleText(subtitle, this)),
      _pip(new SettingsPip(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(rowMargins());
    layout->setSpacing(int(VellisSpacing::standard().md));
    layout->addLayout(textColumn(_title, _subtitle), 1);
    layout->addWidget(_pip, 0, Qt::AlignVCenter);
    // The pip keeps its room while hidden, so that selecting a row does not shift its text.
    QSizePolicy keepRoom = _pip->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    _pip->setSizePolicy(keepRoom);
    setSelected(selected);
}

QString SettingsSelectableRow::title() const {
    return _title->text();
}

QString SettingsSelectableRow::subtitle() const {
    return _subtitle->text();
}

bool SettingsSelectableRow::isSelected() const {
    return !_pip->isHidden();
}

void SettingsSelectableRow::setSelected(bool selected) {
    _pip->setVisible(selected);
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
}

void SettingsSelectableRow::setSubtitle(const QString& subtitle) {
    _subtitle->setText(subtitle);
    _subtitle->setVisible(!subtitle.isEmpty());
}

SettingsChoiceTile::SettingsChoiceTile(const QString& title, const QString& subtitle,
                                       VellisSegmented* control, QWidget* parent)
    : QWidget(parent),
      _title(new ThemedText(title, settingsstyle::title, TextTone::ink, this)),
      _subtitle(subtitleText(subtitle, this)),
      _control(control) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(rowMargins());
    layout->setSpacing(int(VellisSpacing::standard().xs / 2));
    layout->addWidget(_title);
    layout->addWidget(_subtitle);
    layout->addSpacing(int(VellisSpacing::standard().sm));
    _control->setParent(this);
    layout->addWidget(_control, 0, Qt::AlignLeft);
}

QString SettingsChoiceTile::title() const {
    return _title->text();
}

QString SettingsChoiceTile::subtitle() const {
    return _subtitle->text();
}

void SettingsChoiceTile::setSubtitle(const QString& subtitle) {
    _subtitle->setText(subtitle);
    _subtitle->setVisible(!subtitle.isEmpty());
}

}  // namespace vellis
