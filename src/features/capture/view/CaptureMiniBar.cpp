#include "features/capture/view/CaptureMiniBar.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "features/capture/CaptureController.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/capture/CaptureScreen.h"
#include "features/capture/CaptureTexts.h"
#include "features/notes/player/AudioPlayerProviders.h"
#include "features/shell/ShellScope.h"
#include "router/AppRouterProvider.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/BottomBars.h"
#include "ui/widgets/Spinner.h"

#include <QMouseEvent>
#include <QPainter>

namespace vellis {

namespace {

constexpr int kButtonRadius = 20;
constexpr double kIconSize = 22;
constexpr double kDotSize = 8;
constexpr double kStopSquare = 14;
constexpr double kStopCorner = 3;
constexpr int kSpinnerSize = 20;

enum class Glyph { icon, stopSquare };

// A round, borderless button showing one icon (or the stop square) in accent or muted.
class BarButton : public QAbstractButton {
public:
    BarButton(const QString& objectName, const QString& accessible, bool muted, QWidget* parent)
        : QAbstractButton(parent), _muted(muted) {
        setObjectName(objectName);
        setAccessibleName(accessible);
        setFixedSize(2 * kButtonRadius, 2 * kButtonRadius);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    void setIcon(const QString& svg) {
        if (svg == _svg && _glyph == Glyph::icon) return;
        _svg = svg;
        _glyph = Glyph::icon;
        update();
    }
    void setStopSquare() {
        _glyph = Glyph::stopSquare;
        update();
    }
    const QString& icon() const { return _svg; }

protected:
    void paintEvent(QPaintEvent*) override {
        const VellisTheme theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (underMouse() || isDown()) {
            painter.setBrush(theme.pressHighlight);
            painter.drawEllipse(rect());
        }
        const QColor color = _muted ? theme.colors.muted : theme.colors.accent;
        if (_glyph == Glyph::stopSquare) {
            painter.setBrush(color);
            const QRectF square((width() - kStopSquare) / 2, (height() - kStopSquare) / 2, kStopSquare,
                                kStopSquare);
            painter.drawRoundedRect(square, kStopCorner, kStopCorner);
            return;
        }
        const QPointF corner((width() - kIconSize) / 2, (height() - kIconSize) / 2);
        painter.drawImage(corner, renderVellisIcon(_svg, kIconSize, color, devicePixelRatioF()));
    }

private:
    bool _muted;
    QString _svg;
    Glyph _glyph = Glyph::icon;
};

// The surface panel both variants are drawn on, with a hairline along its top edge. The layer
// takes clicks only on the bar, so the panel's lift is shown by the hairline rather than by a
// shadow spilling over the page above.
void paintPanel(QPainter& painter, const QRect& rect, const VellisColors& colors) {
    painter.fillRect(rect, colors.surface);
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colors.hairline);
}

// Two lines of text centred on the bar: a title in ink, a detail in muted mono, elided to fit.
void paintTextColumn(QPainter& painter, const QRect& column, const QString& title, const QString& detail,
                     const VellisTheme& theme) {
    const double scale = Theme::instance().textScale();
    const QFont titleFont = theme.type.title.font(scale);
    const QFont detailFont = theme.type.mono.font(scale);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF detailMetrics(detailFont);
    const double gap = 2;
    const double block = titleMetrics.height() + gap + detailMetrics.height();
    const double top = column.top() + (column.height() - block) / 2;
    painter.setFont(titleFont);
    painter.setPen(theme.colors.ink);
    painter.drawText(QPointF(column.left(), top + titleMetrics.ascent()),
                     titleMetrics.elidedText(title, Qt::ElideRight, column.width()));
    painter.setFont(detailFont);
    painter.setPen(theme.colors.muted);
    painter.drawText(QPointF(column.left(), top + titleMetrics.height() + gap + detailMetrics.ascent()),
                     detailMetrics.elidedText(detail, Qt::ElideRight, column.width()));
}

}  // namespace

namespace minibar {

RecordingBar::RecordingBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("capture-mini-bar-recording"));
    auto* pause =
        new BarButton(QStringLiteral("capture-mini-bar-pause"), capturetexts::miniBarPause, false, this);
    pause->setIcon(VellisIcons::pause());
    _pause = pause;
    auto* stop =
        new BarButton(QStringLiteral("capture-mini-bar-stop"), capturetexts::miniBarStop, false, this);
    stop->setStopSquare();
    _stop = stop;
    connect(_pause, &QAbstractButton::clicked, this, &RecordingBar::pauseToggled);
    connect(_stop, &QAbstractButton::clicked, this, &RecordingBar::stopRequested);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void RecordingBar::setContent(const RecordingBarContent& content) {
    if (content == _content) return;
    _content = content;
    auto* pause = static_cast<BarButton*>(_pause);
    pause->setIcon(content.paused ? VellisIcons::play() : VellisIcons::pause());
    pause->setAccessibleName(content.paused ? capturetexts::miniBarResume : capturetexts::miniBarPause);
    update();
}

QString RecordingBar::title() const {
    return _content.paused ? capturetexts::miniBarPaused : capturetexts::miniBarRecording;
}

QString RecordingBar::detail() const {
    return elapsedClockText(std::chrono::seconds(_content.elapsedSeconds));
}

QRect RecordingBar::textRect() const {
    const VellisSpacing space = VellisSpacing::standard();
    const int left = int(space.lg + kDotSize + space.md);
    return QRect(left, 0, qMax(0, _pause->x() - int(space.sm) - left), height());
}

void RecordingBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const VellisSpacing space = VellisSpacing::standard();
    const int top = (height() - _stop->height()) / 2;
    _stop->move(width() - int(space.sm) - _stop->width(), top);
    _pause->move(_stop->x() - _pause->width(), top);
}

void RecordingBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && textRect().contains(event->position().toPoint()))
        emit reopenRequested();
}

void RecordingBar::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPanel(painter, rect(), theme.colors);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_content.paused ? theme.colors.muted : theme.colors.accent);
    painter.drawEllipse(QRectF(theme.space.lg, (height() - kDotSize) / 2, kDotSize, kDotSize));
    paintTextColumn(painter, textRect(), title(), detail(), theme);
}

ProcessingBar::ProcessingBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("capture-mini-bar-processing"));
    setCursor(Qt::PointingHandCursor);
    _spinner = new Spinner(kSpinnerSize, 2, this);
    auto* open =
        new BarButton(QStringLiteral("capture-mini-bar-open"), capturetexts::miniBarOpen, true, this);
    open->setIcon(VellisIcons::chevron());
    _open = open;
    connect(_open, &QAbstractButton::clicked, this, &ProcessingBar::reopenRequested);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void ProcessingBar::setContent(const ProcessingBarContent& content) {
    if (content == _content) return;
    const bool labelChanged = detail() != processingStageLabel(content.stage, content.uploadProgress);
    _content = content;
    if (labelChanged) update();
}

QString ProcessingBar::title() const {
    return capturetexts::miniBarProcessing;
}

QString ProcessingBar::detail() const {
    return processingStageLabel(_content.stage, _content.uploadProgress);
}

void ProcessingBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const VellisSpacing space = VellisSpacing::standard();
    _spinner->move(int(space.lg), (height() - _spinner->height()) / 2);
    _open->move(width() - int(space.sm) - _open->width(), (height() - _open->height()) / 2);
}

void ProcessingBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit reopenRequested();
}

void ProcessingBar::paintEvent(QPaintEvent*) {
    const VellisTheme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPanel(painter, rect(), theme.colors);
    const int left = _spinner->geometry().right() + 1 + int(theme.space.md);
    const QRect column(left, 0, qMax(0, _open->x() - int(theme.space.sm) - left), height());
    paintTextColumn(painter, column, title(), detail(), theme);
}

}  // namespace minibar

CaptureMiniBar::CaptureMiniBar(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _capture(container.read(captureControllerProvider)),
      _player(container.read(audioPlayerControllerProvider)) {
    setObjectName(QStringLiteral("CaptureMiniBar"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    _recording = new minibar::RecordingBar(this);
    _processing = new minibar::ProcessingBar(this);
    _recording->hide();
    _processing->hide();

    connect(_recording, &minibar::RecordingBar::reopenRequested, this, &CaptureMiniBar::reopenCapture);
    connect(_processing, &minibar::ProcessingBar::reopenRequested, this, &CaptureMiniBar::reopenCapture);
    connect(_recording, &minibar::RecordingBar::pauseToggled, this, [capture = _capture] {
        runDetached(capture->state().paused ? capture->resume() : capture->pause());
    });
    connect(_recording, &minibar::RecordingBar::stopRequested, this,
            [capture = _capture] { runDetached(capture->stopFromBackground()); });

    const auto refreshOn = [this](StateNotifier* notifier) {
        connect(notifier, &StateNotifier::changed, this, &CaptureMiniBar::refresh);
    };
    refreshOn(_capture.get());
    refreshOn(_player.get());
    refreshOn(container.read(captureScreenActiveProvider).get());
    refreshOn(container.read(captureInPaneProvider).get());
    refresh();
}

CaptureMiniBar::~CaptureMiniBar() = default;

void CaptureMiniBar::refresh() {
    const CaptureState& state = _capture->state();
    const bool recording = state.stage == CaptureStage::recording;
    const bool shown = captureMiniBarVisible(_container.read(captureScreenActiveProvider)->state(),
                                             _container.read(captureInPaneProvider)->state().has_value(),
                                             recording || stageIsProcessing(state.stage));
    if (shown && recording) _recording->setContent(recordingBarContent(state));
    if (shown && !recording) _processing->setContent(processingBarContent(state));
    _recording->setVisible(shown && recording);
    _processing->setVisible(shown && !recording);
    _shown = shown;
    place();
}

QRect CaptureMiniBar::barRect() const {
    if (!_shown) return {};
    return miniBarRect(size(), readingPaneLeft(this), _player->state().id.has_value());
}

void CaptureMiniBar::place() {
    const QRect bar = barRect();
    if (bar.isEmpty()) {
        // An empty mask would mean no mask at all, so a layer without a bar hides instead.
        hide();
        return;
    }
    _recording->setGeometry(bar);
    _processing->setGeometry(bar);
    setMask(QRegion(bar));
    show();
}

void CaptureMiniBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void CaptureMiniBar::reopenCapture() {
    if (isExpanded(this)) {
        _container.read(captureInPaneProvider)->reopen();
        return;
    }
    _container.read(appRouterProvider)->push(CaptureScreenArgs{NewNoteTarget{}, true});
}

}  // namespace vellis
