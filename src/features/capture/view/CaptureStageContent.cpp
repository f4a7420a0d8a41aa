#include "features/capture/view/CaptureStageContent.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "features/capture/CaptureController.h"
#include "features/capture/CaptureTexts.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/capture/view/BreathingOrb.h"
#include "features/capture/view/FlowingTranscript.h"
#include "features/capture/view/MiniBarContent.h"
#include "features/capture/view/ProgressBars.h"
#include "features/capture/view/StageWidgets.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcon.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/TopScrollFade.h"
#include "ui/widgets/VellisSegmented.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace vellis {

namespace t = capturetexts;

namespace {

constexpr double kTranscriptLineHeight = 1.7;
constexpr double kStageLetterSpacing = 2.2;
constexpr int kNoticeMaxWidth = 360;
constexpr int kLiveScrollMs = 420;
constexpr int kDraftScrollMs = 300;
constexpr int kLatestScrollMs = 320;
constexpr int kLongChunkScrollMs = 300;
constexpr int kLineFadeMs = 400;
constexpr int kLineRiseMs = 500;
constexpr int kDisplayFadeMs = 400;
constexpr int kLiveFadeMs = 600;
constexpr int kDraftFadeMs = 500;
constexpr int kTopButton = 40;
constexpr int kPauseButton = 56;
constexpr int kStopButton = 72;
constexpr double kStopSquare = 24;
constexpr double kIcon = 22;
constexpr double kChipIcon = 14;

TextStyle transcriptStyle() {
    return VellisType::standard().body.withLineHeight(kTranscriptLineHeight);
}

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Later, since a control may be clearing its own row from inside its click; hidden and
        // nameless until then, so that nothing finds it.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setObjectName(QString());
            widget->deleteLater();
        }
        if (QLayout* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

// The microphone in use as a rounded pill; accent while no speech is heard.
class MicChip : public QWidget {
public:
    explicit MicChip(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("capture-mic-chip"));
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void set(const QString& text, bool silent) {
        if (text == _text && silent == _silent) return;
        _text = text;
        _silent = silent;
        updateGeometry();
        update();
    }
    const QString& text() const { return _text; }
    QSize sizeHint() const override {
        const VellisSpacing space = VellisSpacing::standard();
        const QFontMetricsF metrics(font());
        return {int(std::ceil(2 * space.md + kChipIcon + space.xs + metrics.horizontalAdvance(_text))),
                int(std::ceil(metrics.height() + 2 * space.xs + 2))};
    }

protected:
    QFont font() const { return Theme::of(this).type.ui.withSize(12).font(Theme::instance().textScale()); }
    void paintEvent(QPaintEvent*) override {
        const VellisTheme theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor ink = _silent ? theme.colors.accent : theme.colors.muted;
        painter.setPen(QPen(_silent ? withAlpha(theme.colors.accent, 0.4) : theme.colors.hairline, 1));
        painter.setBrush(_silent ? withAlpha(theme.colors.accent, 0.1) : theme.colors.surface);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const double left = theme.space.md;
        painter.drawImage(QPointF(left, (height() - kChipIcon) / 2),
                          renderVellisIcon(VellisIcons::mic(), kChipIcon, ink, devicePixelRatioF()));
        const QFontMetricsF metrics(font());
        painter.setFont(font());
        painter.setPen(ink);
        painter.drawText(
            QPointF(left + kChipIcon + theme.space.xs, (height() - metrics.height()) / 2 + metrics.ascent()),
            _text);
    }

private:
    QString _text;
    bool _silent = false;
};

// A notice under the centre: muted text in a soft box, with the mic icon for microphone notices.
QWidget* noticeBox(const QString& text, bool withMicIcon, QWidget* parent) {
    const VellisTheme theme = Theme::of(parent);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("capture-notice"));
    box->setAccessibleName(text);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(int(theme.space.md), int(theme.space.sm), int(theme.space.md),
                            int(theme.space.sm));
    row->setSpacing(int(theme.space.sm));
    if (withMicIcon)
        row->addWidget(new VellisIcon(VellisIcons::mic(), 16, theme.colors.muted, box), 0, Qt::AlignTop);
    auto* label = new PlainTextBlock(text, theme.type.ui, theme.colors.muted, box);
    if (!withMicIcon) label->setAlignment(Qt::AlignHCenter);
    row->addWidget(label, 1);
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, theme.colors.accentSoft);
    box->setPalette(palette);
    if (!withMicIcon) box->setMaximumWidth(kNoticeMaxWidth);
    return box;
}

}  // namespace

CaptureStageContent::CaptureStageContent(ProviderContainer& container, bool importedMedia,
                                         StageActions actions, ViewTime time, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _capture(container.read(captureControllerProvider)),
      _importedMedia(importedMedia),
      _actions(std::move(actions)),
      _time(time),
      _chunkClock(*time.clock) {
    setObjectName(QStringLiteral("capture-stage-content"));
    const VellisTheme theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(theme.space.lg), int(theme.space.md), int(theme.space.lg),
                               int(theme.space.xl));
    column->setSpacing(int(theme.space.md));

    auto* top = new QHBoxLayout();
    auto* back = new RoundIconButton(QStringLiteral("capture-back"), kTopButton, kIcon, this);
    back->setIcon(VellisIcons::arrowDown());
    back->setMuted(true);
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (_actions.back) _actions.back();
    });
    top->addWidget(back);
    top->addStretch(1);
    _trash = new RoundIconButton(QStringLiteral("capture-discard-recording"), kTopButton, kIcon, this);
    _trash->setIcon(VellisIcons::trash());
    _trash->setMuted(true);
    _trash->setToolTip(t::discardRecordingTooltip);
    _trash->setAccessibleName(t::discardRecordingTooltip);
    connect(_trash, &QAbstractButton::clicked, this, [this] {
        if (_actions.discardRecording) _actions.discardRecording();
    });
    top->addWidget(_trash);
    column->addLayout(top);

    _statusRow = new QWidget(this);
    auto* status = new QHBoxLayout(_statusRow);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(int(theme.space.sm));
    status->addStretch(1);
    _dot = new PulsingDot(time, _statusRow);
    status->addWidget(_dot);
    _stageWords = new QLabel(_statusRow);
    _stageWords->setObjectName(QStringLiteral("capture-stage-words"));
    _stageWords->setTextFormat(Qt::PlainText);
    status->addWidget(_stageWords);
    status->addStretch(1);
    column->addWidget(_statusRow);
    _elapsed = new QLabel(this);
    _elapsed->setObjectName(QStringLiteral("capture-elapsed"));
    _elapsed->setTextFormat(Qt::PlainText);
    _elapsed->setAlignment(Qt::AlignHCenter);
    column->addWidget(_elapsed);
    _micChip = new MicChip(this);
    column->addWidget(_micChip, 0, Qt::AlignHCenter);

    _orb = new BreathingOrb(orbSize, _capture->levels(), false, time, this);
    column->addWidget(_orb, 0, Qt::AlignHCenter);

    _centreArea = new QWidget(this);
    _centreLayout = new QVBoxLayout(_centreArea);
    _centreLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_centreArea, 1);
    _latest = new LatestButton(_centreArea);
    _latest->hide();
    connect(_latest, &QAbstractButton::clicked, this, [this] {
        if (!_follow) return;
        _follow->follow();
        const bool draft = _centre.display == CentreDisplay::draft;
        _follow->scrollToEnd(draft ? kDraftScrollMs : kLatestScrollMs);
        render();
    });

    _noticesArea = new QWidget(this);
    _noticesLayout = new QVBoxLayout(_noticesArea);
    _noticesLayout->setContentsMargins(0, 0, 0, 0);
    _noticesLayout->setSpacing(int(theme.space.sm));
    column->addWidget(_noticesArea);
    _controlsArea = new QWidget(this);
    _controlsLayout = new QVBoxLayout(_controlsArea);
    _controlsLayout->setContentsMargins(0, 0, 0, 0);
    _controlsLayout->setSpacing(int(theme.space.md));
    column->addWidget(_controlsArea);

    connect(_capture.get(), &StateNotifier::changed, this, &CaptureStageContent::render);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        // Colours and styles are taken when parts are built: rebuild them in the new theme.
        _centreKey = QStringLiteral("-");
        _controls = StageControls::none;
        _noticeTexts = {QStringLiteral("-")};
        render();
        update();
    });
    render();
}

CaptureStageContent::~CaptureStageContent() = default;

const CaptureState& CaptureStageContent::state() const {
    return _capture->state();
}

void CaptureStageContent::resetDisplay() {
    _liveFollowing = _draftFollowing = _chunkFollowing = true;
    _seenLiveLength = 0;
    _seenDraftLength = 0;
    _seenChunkCount = 0;
    _chunkClock = Stopwatch(*_time.clock);
    _lastChunkAtMs = -1;
    _chunkPaceMs = firstChunkPaceMs;
    _centreKey = QStringLiteral("-");
    render();
}

QString CaptureStageContent::header() const {
    return _stageWords->text();
}

QString CaptureStageContent::elapsedText() const {
    return _elapsed->isHidden() ? QString() : _elapsed->text();
}

QString CaptureStageContent::micChipText() const {
    return _micChip->isHidden() ? QString() : static_cast<MicChip*>(_micChip)->text();
}

QStringList CaptureStageContent::notices() const {
    return _noticeTexts;
}

bool CaptureStageContent::isLatestShown() const {
    return !_latest->isHidden();
}

void CaptureStageContent::render() {
    const CaptureState& s = state();
    renderHeader(s);
    _orb->setActive(s.stage == CaptureStage::recording && !s.paused);
    renderCentre(s);
    renderNotices(s);
    renderControls(s);
}

void CaptureStageContent::renderHeader(const CaptureState& s) {
    const VellisTheme theme = Theme::of(this);
    const double scale = Theme::instance().textScale();
    const bool recording = s.stage == CaptureStage::recording;
    _trash->setVisible(recording);
    TextStyle words = theme.type.label;
    words.letterSpacing = kStageLetterSpacing;
    _stageWords->setFont(words.font(scale));
    QPalette palette = _stageWords->palette();
    palette.setColor(QPalette::WindowText, theme.colors.muted);
    _stageWords->setPalette(palette);
    _stageWords->setText(stageHeader(s));
    _dot->setVisible(recording);
    _dot->setPulsing(recording && !s.paused);
    _elapsed->setVisible(recording);
    if (recording) {
        _elapsed->setFont(theme.type.mono.font(scale));
        QPalette ink = _elapsed->palette();
        ink.setColor(QPalette::WindowText, theme.colors.ink);
        _elapsed->setPalette(ink);
        _elapsed->setText(elapsedClockText(s.elapsed));
    }
    const bool chip = recording && !s.activeMicLabel.isEmpty();
    _micChip->setVisible(chip);
    if (chip)
        static_cast<MicChip*>(_micChip)->set(s.micSilent ? t::noSpeechChip : s.activeMicLabel, s.micSilent);
}

QString CaptureStageContent::centreKey(const CaptureState& s) const {
    const CentreChoice choice = centreFor(s, _capture->viaCloud());
    QString key = QString::number(int(choice.display)) + QLatin1Char(':') + choice.stageLine;
    if (choice.display == CentreDisplay::estimate) {
        key += s.cloudPreparing ? QStringLiteral("prep-") + QString::number(s.prepEstimateMs)
                                : QStringLiteral("est-") + QString::number(s.transcribeEstimateMs);
    }
    return key;
}

QScrollArea* CaptureStageContent::scrollingColumn(QVBoxLayout*& column) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolled by the wheel, by following and by "Latest"; a bar would only crowd the text.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(VellisSpacing::standard().md));
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    return scroll;
}

void CaptureStageContent::renderCentre(const CaptureState& s) {
    noteChunkArrivals(s);
    const QString key = centreKey(s);
    if (key != _centreKey) {
        _centreKey = key;
        buildCentre(s);
    }
    updateCentre(s);
}

void CaptureStageContent::noteChunkArrivals(const CaptureState& s) {
    const int count = int(s.cloudTranscriptChunks.size());
    if (count <= _seenChunkCount) return;
    _seenChunkCount = count;
    _chunkClock.start();
    const qint64 now = _chunkClock.elapsedMs();
    if (_lastChunkAtMs >= 0) _chunkPaceMs = vellis::chunkPaceMs(now - _lastChunkAtMs);
    _lastChunkAtMs = now;
    ++_chunkKey;
}

void CaptureStageContent::buildCentre(const CaptureState& s) {
    const VellisTheme theme = Theme::of(this);
    clearLayout(_centreLayout);
    _display = nullptr;
    _scroll = nullptr;
    _transcript = nullptr;
    _lineA = _lineB = nullptr;
    _bar = nullptr;
    _chunkColumn = nullptr;
    if (_follow) _follow->deleteLater();
    _follow = nullptr;
    _latest->hide();
    _centre = centreFor(s, _capture->viaCloud());

    auto* display = new QWidget(_centreArea);
    display->setObjectName(QStringLiteral("capture-centre"));
    auto* column = new QVBoxLayout(display);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(theme.space.md));
    const auto followWith = [this](QScrollArea* scroll, bool& following) {
        _follow = new FollowScroll(scroll, _time, this);
        _follow->setFollowing(following);
        connect(_follow, &FollowScroll::followingChanged, this, [this, &following](bool now) {
            following = now;
            placeLatest();
        });
    };

    switch (_centre.display) {
        case CentreDisplay::nothing:
            break;
        case CentreDisplay::stageLine: {
            column->addStretch(1);
            _lineA = new PlainTextBlock(_centre.stageLine, theme.type.body, theme.colors.muted, display);
            _lineA->setAlignment(Qt::AlignHCenter);
            column->addWidget(_lineA);
            column->addStretch(1);
            break;
        }
        case CentreDisplay::upload: {
            column->addStretch(1);
            _lineA = new PlainTextBlock(uploadTitle(s), theme.type.body, theme.colors.ink, display);
            _lineA->setAlignment(Qt::AlignHCenter);
            column->addWidget(_lineA);
            auto* bar = new UploadBar(s.uploadProgress(), _time, display);
            _bar = bar;
            column->addWidget(bar, 0, Qt::AlignHCenter);
            _lineB = new PlainTextBlock(uploadDetail(s), theme.type.mono, theme.colors.muted, display);
            _lineB->setAlignment(Qt::AlignHCenter);
            column->addWidget(_lineB);
            column->addStretch(1);
            break;
        }
        case CentreDisplay::estimate: {
            column->addStretch(1);
            _lineA = new PlainTextBlock(s.cloudPreparing ? t::estimatePreparingAudio : t::lineTranscribingRaw,
                                        theme.type.body, theme.colors.ink, display);
            _lineA->setAlignment(Qt::AlignHCenter);
            column->addWidget(_lineA);
            auto* bar = new TranscribeEstimateBar(
                s.cloudPreparing ? s.prepEstimateMs : s.transcribeEstimateMs, _time, display);
            _bar = bar;
            column->addWidget(bar, 0, Qt::AlignHCenter);
            column->addStretch(1);
            break;
        }
        case CentreDisplay::liveTranscript:
        case CentreDisplay::draft: {
            const bool live = _centre.display == CentreDisplay::liveTranscript;
            QVBoxLayout* inner = nullptr;
            _scroll = scrollingColumn(inner);
            const QString text = live ? s.liveTranscript : s.shapedDraft;
            _transcript =
                new FlowingTranscript(text, transcriptStyle(), live ? theme.colors.muted : theme.colors.ink,
                                      false, firstChunkPaceMs, _time);
            inner->addWidget(_transcript);
            inner->addStretch(1);
            column->addWidget(new TopScrollFade(theme.colors.paper, _scroll, display), 1);
            followWith(_scroll, live ? _liveFollowing : _draftFollowing);
            if (live) {
                _seenLiveLength = 0;  // scroll to the end of what is already there
            } else {
                _seenDraftLength = 0;
            }
            break;
        }
        case CentreDisplay::chunkStream: {
            QVBoxLayout* inner = nullptr;
            _scroll = scrollingColumn(inner);
            _chunkColumn = inner;
            column->addWidget(new TopScrollFade(theme.colors.paper, _scroll, display), 1);
            auto* bar = new EstimateProgressBar(0, display);
            _bar = bar;
            column->addWidget(bar, 0, Qt::AlignHCenter);
            _lineB = new PlainTextBlock(QString(), theme.type.mono, theme.colors.muted, display);
            _lineB->setAlignment(Qt::AlignHCenter);
            column->addWidget(_lineB);
            followWith(_scroll, _chunkFollowing);
            _laidOutChunkKey = -1;
            break;
        }
    }
    _centreLayout->addWidget(display);
    _display = display;
    _latest->raise();
    // Each display enters anew when it replaces another.
    switch (_centre.display) {
        case CentreDisplay::stageLine:
            new EnterAnimation(display, kLineFadeMs, kLineRiseMs, _time);
            break;
        case CentreDisplay::upload:
        case CentreDisplay::estimate:
        case CentreDisplay::chunkStream:
            new EnterAnimation(display, kDisplayFadeMs, 0, _time);
            break;
        case CentreDisplay::liveTranscript:
            new EnterAnimation(display, kLiveFadeMs, 0, _time);
            break;
        case CentreDisplay::draft:
            new EnterAnimation(display, kDraftFadeMs, 0, _time);
            break;
        case CentreDisplay::nothing:
            break;
    }
}

void CaptureStageContent::updateCentre(const CaptureState& s) {
    const VellisTheme theme = Theme::of(this);
    switch (_centre.display) {
        case CentreDisplay::upload:
            if (_lineA) _lineA->setText(uploadTitle(s));
            if (_lineB) _lineB->setText(uploadDetail(s));
            if (auto* bar = qobject_cast<UploadBar*>(_bar)) bar->setProgress(s.uploadProgress());
            break;
        case CentreDisplay::liveTranscript:
            if (_transcript) _transcript->setText(s.liveTranscript, false, firstChunkPaceMs);
            if (s.liveTranscript.size() > _seenLiveLength && _liveFollowing && _follow) {
                QTimer::singleShot(0, _follow, [follow = _follow] { follow->scrollToEnd(kLiveScrollMs); });
            }
            _seenLiveLength = s.liveTranscript.size();
            break;
        case CentreDisplay::draft:
            if (_transcript) _transcript->setText(s.shapedDraft, false, firstChunkPaceMs);
            if (s.shapedDraft.size() > _seenDraftLength) {
                _seenDraftLength = s.shapedDraft.size();
                if (_draftFollowing && _follow)
                    QTimer::singleShot(0, _follow,
                                       [follow = _follow] { follow->scrollToEnd(kDraftScrollMs); });
            }
            break;
        case CentreDisplay::chunkStream: {
            if (!_chunkColumn) break;
            // A new chunk (or a rebuilt display): lay the chunks out again, the newest revealed.
            if (_laidOutChunkKey != _chunkKey && !s.cloudTranscriptChunks.isEmpty()) {
                _laidOutChunkKey = _chunkKey;
                clearLayout(_chunkColumn);
                const TextStyle style = transcriptStyle();
                for (qsizetype i = 0; i + 1 < s.cloudTranscriptChunks.size(); ++i)
                    _chunkColumn->addWidget(
                        new PlainTextBlock(s.cloudTranscriptChunks[i], style, theme.colors.ink));
                const QString& newest = s.cloudTranscriptChunks.last();
                _transcript =
                    new FlowingTranscript(newest, style, theme.colors.ink, true, _chunkPaceMs, _time);
                _chunkColumn->addWidget(_transcript);
                _chunkColumn->addStretch(1);
                if (_chunkFollowing && _follow) {
                    const int n = int(newest.size());
                    const int duration = n > FlowingTranscript::maxAnimatedChars
                                             ? kLongChunkScrollMs
                                             : std::clamp(_chunkPaceMs, n, 28 * n);
                    QTimer::singleShot(0, _follow,
                                       [follow = _follow, duration] { follow->scrollToEnd(duration); });
                }
            }
            const int total = s.transcribeChunkTotal;
            const int done = std::clamp(s.transcribeChunkIndex, 0, std::max(0, total));
            if (auto* bar = qobject_cast<EstimateProgressBar*>(_bar))
                bar->setFraction(total > 0 ? double(done) / total : 0);
            if (_lineB) _lineB->setText(t::chunksCompleted(done, total));
            break;
        }
        case CentreDisplay::nothing:
        case CentreDisplay::stageLine:
        case CentreDisplay::estimate:
            break;
    }
    placeLatest();
}

void CaptureStageContent::placeLatest() {
    bool shown = false;
    const CaptureStage stage = state().stage;
    switch (_centre.display) {
        case CentreDisplay::liveTranscript:
            shown =
                !_liveFollowing && (stage == CaptureStage::recording || stage == CaptureStage::transcribing);
            break;
        case CentreDisplay::draft:
            shown = !_draftFollowing;
            break;
        case CentreDisplay::chunkStream:
            shown = !_chunkFollowing;
            break;
        default:
            break;
    }
    _latest->setVisible(shown);
    if (!shown) return;
    const QSize size = _latest->sizeHint();
    _latest->setGeometry((_centreArea->width() - size.width()) / 2,
                         _centreArea->height() - size.height() - int(VellisSpacing::standard().sm),
                         size.width(), size.height());
    _latest->raise();
}

void CaptureStageContent::renderNotices(const CaptureState& s) {
    QStringList wanted;
    bool micNotice = false;
    if (s.micNotice && s.stage == CaptureStage::recording) {
        wanted << *s.micNotice;
        micNotice = true;
    }
    if (s.stage == CaptureStage::extracting) wanted << t::extractionNotice;
    const CaptureSettings& settings = _container.read(captureSettingsProvider)->state();
    const bool speedMode = settings.detectSpeakers || settings.cloudAsrMode == CloudAsrMode::speed;
    if (_importedMedia && _capture->viaCloud() && settings.streamingPreview &&
        s.stage == CaptureStage::transcribing && !s.cloudPreparing && speedMode)
        wanted << t::cloudPreviewNotice;
    if (wanted == _noticeTexts) return;
    _noticeTexts = wanted;
    clearLayout(_noticesLayout);
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const bool mic = micNotice && i == 0;
        _noticesLayout->addWidget(noticeBox(wanted[i], mic, _noticesArea), 0,
                                  mic ? Qt::Alignment() : Qt::AlignHCenter);
    }
}

void CaptureStageContent::renderControls(const CaptureState& s) {
    const StageControls kind = controlsFor(s.stage);
    const bool createdNote = _capture->createdNote();
    const bool retranscribing = _capture->retranscribing();
    if (kind != _controls || createdNote != _controlsCreatedNote ||
        retranscribing != _controlsRetranscribing) {
        _controls = kind;
        _controlsCreatedNote = createdNote;
        _controlsRetranscribing = retranscribing;
        clearLayout(_controlsLayout);
        _styleChoice = nullptr;
        _pause = nullptr;
        const auto saveLater = [this] {
            auto* button = new TextIconButton(QStringLiteral("capture-save-later"), VellisIcons::history(),
                                              t::saveForLater, false, _controlsArea);
            connect(button, &QAbstractButton::clicked, this, [this] {
                if (_actions.saveLater) _actions.saveLater();
            });
            return button;
        };
        if (kind == StageControls::recording) {
            VellisSegmented::Options options;
            options.labels = {t::styleOutline, t::styleProse};
            options.icons = {VellisIcons::bulletList(), VellisIcons::paragraph()};
            options.onChanged = [this](int index) {
                _capture->setStyle(index == 1 ? NoteStyle::prose : NoteStyle::outline);
            };
            _styleChoice = new VellisSegmented(options, _controlsArea);
            _controlsLayout->addWidget(_styleChoice, 0, Qt::AlignHCenter);
            auto* buttons = new QHBoxLayout();
            buttons->setSpacing(int(VellisSpacing::standard().xl));
            buttons->addStretch(1);
            _pause = new RoundIconButton(QStringLiteral("capture-pause"), kPauseButton, kIcon, _controlsArea);
            connect(_pause, &QAbstractButton::clicked, this, [this] {
                runDetached(_capture->state().paused ? _capture->resume() : _capture->pause());
            });
            buttons->addWidget(_pause, 0, Qt::AlignVCenter);
            auto* stop =
                new RoundIconButton(QStringLiteral("capture-stop"), kStopButton, kIcon, _controlsArea);
            stop->setStopSquare(kStopSquare);
            connect(stop, &QAbstractButton::clicked, this,
                    [capture = _capture] { runDetached(capture->stop()); });
            buttons->addWidget(stop, 0, Qt::AlignVCenter);
            buttons->addStretch(1);
            _controlsLayout->addLayout(buttons);
            _controlsLayout->addWidget(saveLater(), 0, Qt::AlignHCenter);
        } else if (kind == StageControls::processing) {
            auto* row = new QHBoxLayout();
            row->setSpacing(int(VellisSpacing::standard().md));
            row->addStretch(1);
            if (createdNote) row->addWidget(saveLater());
            auto* discard =
                new TextIconButton(QStringLiteral("capture-discard"), VellisIcons::close(),
                                   retranscribing ? t::cancelPill : t::discardPill, true, _controlsArea);
            connect(discard, &QAbstractButton::clicked, this, [this] {
                if (_actions.discard) _actions.discard();
            });
            row->addWidget(discard);
            row->addStretch(1);
            _controlsLayout->addLayout(row);
        }
    }
    if (_styleChoice) _styleChoice->setSelected(s.style == NoteStyle::prose ? 1 : 0);
    if (_pause) _pause->setIcon(s.paused ? VellisIcons::play() : VellisIcons::pause());
}

void CaptureStageContent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeLatest();
}

void CaptureStageContent::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::of(this).colors.paper);
}

}  // namespace vellis
