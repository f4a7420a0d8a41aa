#include "features/settings/kit/SettingsSliderTile.h"

#include "features/settings/kit/ThemedText.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vellis {
namespace {

// Stops are computed, so 0.85 + 3 steps of 0.05 must not come out as 1.0000000000000002.
double tidy(double value) {
    return std::round(value * 1e9) / 1e9;
}

constexpr double kTrackHeight = 4;
constexpr double kHandleSize = 16;

// Leading and trailing letters scale with the text, from the ui style.
TextStyle smallLetter(const VellisType& type) {
    return type.ui.withSize(type.ui.size * 0.85);
}
TextStyle largeLetter(const VellisType& type) {
    return type.ui.withSize(type.ui.size * 1.4);
}

QString cssColor(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

}  // namespace

double SliderStops::valueAt(int index) const {
    const int clamped = std::clamp(index, 0, divisions);
    return tidy(minimum + (maximum - minimum) * clamped / divisions);
}

int SliderStops::indexOf(double value) const {
    const double fraction = (value - minimum) / (maximum - minimum);
    return std::clamp(static_cast<int>(std::lround(fraction * divisions)), 0, divisions);
}

SettingsSliderTile::SettingsSliderTile(Options options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
    const VellisSpacing& space = VellisSpacing::standard();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(int(space.lg), int(space.md), int(space.lg), int(space.md));
    layout->setSpacing(int(space.xs / 2));

    auto* heading = new QHBoxLayout();
    heading->setSpacing(int(space.md));
    heading->addWidget(new ThemedText(_options.title, settingsstyle::title, TextTone::ink, this), 1);
    _value = new ThemedText(QString(), settingsstyle::mono, TextTone::accent, this);
    _value->setAlignment(Qt::AlignRight);
    heading->addWidget(_value, 0, Qt::AlignVCenter);
    layout->addLayout(heading);
    layout->addWidget(new ThemedText(_options.subtitle, settingsstyle::subtitle, TextTone::muted, this));

    _slider = new QSlider(Qt::Horizontal, this);
    _slider->setRange(0, _options.stops.divisions);
    _slider->setSingleStep(1);
    _slider->setPageStep(1);
    _slider->setTracking(true);
    _slider->setCursor(Qt::PointingHandCursor);
    auto* track = new QHBoxLayout();
    track->setSpacing(int(space.md));
    if (!_options.leading.isEmpty())
        track->addWidget(new ThemedText(_options.leading, smallLetter, TextTone::muted, this), 0,
                         Qt::AlignVCenter);
    track->addWidget(_slider, 1);
    if (!_options.trailing.isEmpty())
        track->addWidget(new ThemedText(_options.trailing, largeLetter, TextTone::muted, this), 0,
                         Qt::AlignVCenter);
    layout->addSpacing(int(space.sm));
    layout->addLayout(track);

    connect(_slider, &QSlider::valueChanged, this, [this](int index) {
        const double value = _options.stops.valueAt(index);
        _value->setText(_options.valueText(value));
        if (_options.onChanged) _options.onChanged(value);
    });
    connect(&Theme::instance(), &Theme::changed, this, &SettingsSliderTile::restyleSlider);
    restyleSlider();
    setValue(_options.stops.minimum);
}

void SettingsSliderTile::setValue(double value) {
    const QSignalBlocker quiet(_slider);
    _slider->setValue(_options.stops.indexOf(value));
    _value->setText(_options.valueText(value));
}

double SettingsSliderTile::value() const {
    return _options.stops.valueAt(_slider->value());
}

QString SettingsSliderTile::valueText() const {
    return _value->text();
}

void SettingsSliderTile::restyleSlider() {
    const VellisColors palette = Theme::of(this).colors;
    const QString sheet =
        QStringLiteral(
            "QSlider { min-height: %1px; }"
            "QSlider::groove:horizontal { height: %2px; border-radius: %3px; background: %4; }"
            "QSlider::sub-page:horizontal { height: %2px; border-radius: %3px; background: %5; }"
            "QSlider::handle:horizontal { width: %1px; height: %1px; margin: -%6px 0;"
            " border-radius: %7px; background: %5; }")
            .arg(kHandleSize)
            .arg(kTrackHeight)
            .arg(kTrackHeight / 2)
            .arg(cssColor(palette.accentSoft))
            .arg(cssColor(palette.accent))
            .arg((kHandleSize - kTrackHeight) / 2)
            .arg(kHandleSize / 2);
    _slider->setStyleSheet(sheet);
}

}  // namespace vellis
