#include "features/notes/player/FullPlayerControls.h"

#include "base/framework/RunDetached.h"
#include "features/notes/player/AudioPlayerTexts.h"
#include "features/notes/player/PlayerButtons.h"
#include "features/notes/player/PlayerDock.h"
#include "features/notes/player/PlayerFormat.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vellis {

namespace {

constexpr int kButtonDiameter = 36;
constexpr int kLargePlayDiameter = 56;
constexpr int kSkipHeight = 36;
constexpr int kSpeedHeight = 30;
constexpr double kIconSize = 20;
constexpr double kLargeIconSize = 26;

using std::chrono::milliseconds;
using std::chrono::seconds;

QCoro::Task<> closePlayer(std::shared_ptr<AudioPlayerController> player) {
    co_await player->close();
}

}  // namespace

FullPlayerControls::FullPlayerControls(std::shared_ptr<AudioPlayerController> player, QWidget* parent)
    : QWidget(parent), _player(std::move(player)) {
    setObjectName(QStringLiteral("FullPlayerControls"));
    const VellisSpacing space = Theme::of(this).space;

    _title = new PlayerTextLine(PlayerTextLine::Role::Title, this);
    _speed = new PlayerTextButton(speedLabel(1.0), kSpeedHeight, this);
    _collapse = new PlayerIconButton(VellisIcons::arrowDown(), kButtonDiameter, kIconSize, false, this);
    _close = new PlayerIconButton(VellisIcons::close(), kButtonDiameter, kIconSize, false, this);
    auto* head = new QHBoxLayout;
    head->setSpacing(int(space.sm));
    head->addWidget(_title, 1);
    head->addWidget(_speed);
    head->addWidget(_collapse);
    head->addWidget(_close);

    _slider = new QSlider(Qt::Horizontal, this);
    _slider->setPageStep(0);
    _slider->setCursor(Qt::PointingHandCursor);
    styleSlider();

    _position = new PlayerTextLine(PlayerTextLine::Role::Time, this);
    _duration = new PlayerTextLine(PlayerTextLine::Role::Time, this);
    _position->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _duration->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* times = new QHBoxLayout;
    times->addWidget(_position);
    times->addStretch(1);
    times->addWidget(_duration);

    _play = new PlayerIconButton(VellisIcons::play(), kLargePlayDiameter, kLargeIconSize, true, this);
    const struct {
        const QString& label;
        seconds delta;
    } skips[] = {{playertexts::back60, seconds(-60)},
                 {playertexts::back30, seconds(-30)},
                 {playertexts::forward30, seconds(30)},
                 {playertexts::forward60, seconds(60)}};
    for (const auto& skip : skips) {
        auto* button = new PlayerTextButton(skip.label, kSkipHeight, this);
        connect(button, &QAbstractButton::clicked, this,
                [this, delta = skip.delta] { _player->seekBy(delta); });
        _skips.append(button);
    }
    auto* controls = new QHBoxLayout;
    controls->setSpacing(int(space.md));
    controls->addStretch(1);
    controls->addWidget(_skips[0]);
    controls->addWidget(_skips[1]);
    controls->addWidget(_play);
    controls->addWidget(_skips[2]);
    controls->addWidget(_skips[3]);
    controls->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(space.xl), kDockShadowBand + int(space.md), int(space.lg), int(space.lg));
    column->setSpacing(int(space.sm));
    column->addLayout(head);
    column->addWidget(_slider);
    column->addLayout(times);
    column->addLayout(controls);

    connect(_speed, &QAbstractButton::clicked, this, [this] { _player->cycleSpeed(); });
    connect(_collapse, &QAbstractButton::clicked, this, [this] { _player->setExpanded(false); });
    connect(_close, &QAbstractButton::clicked, this, [this] { runDetached(closePlayer(_player)); });
    connect(_play, &QAbstractButton::clicked, this, [this] { _player->togglePlay(); });

    // Playback moves only when the drag ends; until then the time follows the thumb.
    connect(_slider, &QSlider::sliderPressed, this, [this] {
        _dragValue = _slider->value();
        showSliderValue();
    });
    connect(_slider, &QSlider::valueChanged, this, [this](int value) {
        if (!_slider->isSliderDown()) return;
        _dragValue = value;
        showSliderValue();
    });
    connect(_slider, &QSlider::sliderReleased, this, [this] {
        const std::optional<double> target = std::exchange(_dragValue, std::nullopt);
        if (target) _player->seek(milliseconds(std::llround(*target)));
        refresh();
    });

    connect(_player.get(), &StateNotifier::changed, this, &FullPlayerControls::refresh);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        styleSlider();
        update();
    });
    refresh();
}

void FullPlayerControls::styleSlider() {
    const VellisColors colors = Theme::of(this).colors;
    _slider->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
                       "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
                       "QSlider::handle:horizontal { background: %2; width: 14px; height: 14px;"
                       " margin: -5px 0; border-radius: 7px; }")
            .arg(colors.accentSoft.name(QColor::HexArgb), colors.accent.name(QColor::HexArgb)));
}

void FullPlayerControls::refresh() {
    const AudioPlayerState& state = _player->state();
    _title->setText(state.title.isEmpty() ? playertexts::untitledRecording : state.title);
    _speed->setText(speedLabel(state.speed));
    _speed->setAccessibleName(_speed->text());
    _speed->setHighlighted(state.speed != 1.0);
    _speed->updateGeometry();
    _play->setIconDocument(state.playing ? VellisIcons::pause() : VellisIcons::play());

    const qint64 maximum = state.duration.count() >= 1 ? state.duration.count() : 1;
    const QSignalBlocker quiet(_slider);
    _slider->setMaximum(int(qMin<qint64>(maximum, std::numeric_limits<int>::max())));
    if (!_dragValue)
        _slider->setValue(int(std::clamp<qint64>(state.position.count(), 0, _slider->maximum())));
    _duration->setText(playerDurationText(state.duration));
    showSliderValue();
}

void FullPlayerControls::showSliderValue() {
    const double value = _dragValue ? *_dragValue : _slider->value();
    _position->setText(playerDurationText(milliseconds(std::llround(value))));
}

QString FullPlayerControls::positionText() const {
    return _position->text();
}

QString FullPlayerControls::durationText() const {
    return _duration->text();
}

void FullPlayerControls::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintPlayerDock(painter, rect(), Theme::of(this));
}

}  // namespace vellis
