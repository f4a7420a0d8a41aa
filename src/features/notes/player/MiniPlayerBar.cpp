#include "features/notes/player/MiniPlayerBar.h"

#include "base/framework/RunDetached.h"
#include "features/notes/player/AudioPlayerTexts.h"
#include "features/notes/player/ExpandArea.h"
#include "features/notes/player/PlayerButtons.h"
#include "features/notes/player/PlayerDock.h"
#include "features/notes/player/PlayerFormat.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/BottomBars.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vellis {

namespace {

constexpr int kProgressHeight = 2;
constexpr int kPlayDiameter = 40;
constexpr int kButtonDiameter = 36;
constexpr int kSkipHeight = 32;
constexpr double kIconSize = 20;

QCoro::Task<> closePlayer(std::shared_ptr<AudioPlayerController> player) {
    co_await player->close();
}

}  // namespace

int MiniPlayerBar::barHeight() {
    return kProgressHeight + kBottomBarHeight;
}

MiniPlayerBar::MiniPlayerBar(std::shared_ptr<AudioPlayerController> player, QWidget* parent)
    : QWidget(parent), _player(std::move(player)) {
    setObjectName(QStringLiteral("MiniPlayerBar"));
    setFixedHeight(kDockShadowBand + barHeight());
    const VellisSpacing space = Theme::of(this).space;

    _play = new PlayerIconButton(VellisIcons::play(), kPlayDiameter, kIconSize, true, this);
    _back = new PlayerTextButton(playertexts::miniBack30, kSkipHeight, this);
    _titleArea = new ExpandArea([this] { _player->setExpanded(true); }, this);
    _title = new PlayerTextLine(PlayerTextLine::Role::Title, _titleArea);
    _time = new PlayerTextLine(PlayerTextLine::Role::Time, _titleArea);
    _expand = new PlayerIconButton(VellisIcons::chevron(), kButtonDiameter, kIconSize, false, this);
    _close = new PlayerIconButton(VellisIcons::close(), kButtonDiameter, kIconSize, false, this);

    auto* titleColumn = new QVBoxLayout(_titleArea);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(2);
    titleColumn->addStretch(1);
    titleColumn->addWidget(_title);
    titleColumn->addWidget(_time);
    titleColumn->addStretch(1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(space.lg), kDockShadowBand + kProgressHeight, int(space.sm), 0);
    row->setSpacing(int(space.sm));
    row->addWidget(_play);
    row->addWidget(_back);
    row->addWidget(_titleArea, 1);
    row->addWidget(_expand);
    row->addWidget(_close);

    connect(_play, &QAbstractButton::clicked, this, [this] { _player->togglePlay(); });
    connect(_back, &QAbstractButton::clicked, this, [this] { _player->seekBy(std::chrono::seconds(-30)); });
    connect(_expand, &QAbstractButton::clicked, this, [this] { _player->setExpanded(true); });
    connect(_close, &QAbstractButton::clicked, this, [this] { runDetached(closePlayer(_player)); });
    connect(_player.get(), &StateNotifier::changed, this, &MiniPlayerBar::refresh);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    refresh();
}

double MiniPlayerBar::progress() const {
    const AudioPlayerState& state = _player->state();
    if (state.duration.count() < 1) return 0;
    return qBound(0.0, double(state.position.count()) / double(state.duration.count()), 1.0);
}

QString MiniPlayerBar::timeText() const {
    return _time->text();
}

void MiniPlayerBar::refresh() {
    const AudioPlayerState& state = _player->state();
    _play->setIconDocument(state.playing ? VellisIcons::pause() : VellisIcons::play());
    _title->setText(state.title.isEmpty() ? playertexts::untitledRecording : state.title);
    _time->setText(playerDurationText(state.position) + playertexts::timeSeparator +
                   playerDurationText(state.duration));
    update(0, kDockShadowBand, width(), kProgressHeight);
}

void MiniPlayerBar::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    paintPlayerDock(painter, rect(), theme);
    const QRectF track(0, kDockShadowBand, width(), kProgressHeight);
    painter.fillRect(track, theme.colors.accentSoft);
    painter.fillRect(QRectF(track.topLeft(), QSizeF(track.width() * progress(), track.height())),
                     theme.colors.accent);
}

}  // namespace vellis
