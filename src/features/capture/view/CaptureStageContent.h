#pragma once

#include "features/capture/view/StageDisplay.h"
#include "features/capture/view/ViewTime.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vellis {

class BreathingOrb;
class CaptureController;
class FlowingTranscript;
class FollowScroll;
class LatestButton;
class PlainTextBlock;
class ProviderContainer;
class PulsingDot;
class RoundIconButton;
class TextIconButton;
class VellisSegmented;
struct CaptureState;

// What the stage content's controls ask of the view around it.
struct StageActions {
    std::function<void()> back;
    std::function<void()> discardRecording;
    std::function<void()> saveLater;
    std::function<void()> discard;
};

// The capture view for every stage but error: the top row, the stage header, the breathing orb,
// the centre (live transcript, upload, estimate, chunk stream, shaped draft or a stage line), the
// notices and the controls, all drawn from the one capture state. Its own state is only the
// scrolling and reveal state of the centre displays.
class CaptureStageContent : public QWidget {
    Q_OBJECT
public:
    static constexpr double orbSize = 111;

    // importedMedia: the view was opened to import a file (for the cloud preview notice).
    CaptureStageContent(ProviderContainer& container, bool importedMedia, StageActions actions,
                        ViewTime time = {}, QWidget* parent = nullptr);
    ~CaptureStageContent() override;

    // "Try again": every display follows again and the seen lengths and chunk timing start over.
    void resetDisplay();

    QString header() const;
    QString elapsedText() const;
    QString micChipText() const;  // empty while no chip shows
    CentreChoice centre() const { return _centre; }
    QStringList notices() const;
    StageControls controls() const { return _controls; }
    int chunkPaceMs() const { return _chunkPaceMs; }
    bool isLatestShown() const;
    BreathingOrb* orb() const { return _orb; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const CaptureState& state() const;
    void render();
    void renderHeader(const CaptureState& s);
    void renderCentre(const CaptureState& s);
    void renderNotices(const CaptureState& s);
    void renderControls(const CaptureState& s);
    QString centreKey(const CaptureState& s) const;
    void buildCentre(const CaptureState& s);
    void updateCentre(const CaptureState& s);
    void noteChunkArrivals(const CaptureState& s);
    QScrollArea* scrollingColumn(QVBoxLayout*& column);
    void placeLatest();

    ProviderContainer& _container;
    std::shared_ptr<CaptureController> _capture;
    bool _importedMedia;
    StageActions _actions;
    ViewTime _time;

    RoundIconButton* _trash;
    QWidget* _statusRow;
    PulsingDot* _dot;
    QLabel* _stageWords;
    QLabel* _elapsed;
    QWidget* _micChip;
    BreathingOrb* _orb;
    QWidget* _centreArea;
    QVBoxLayout* _centreLayout;
    QWidget* _noticesArea;
    QVBoxLayout* _noticesLayout;
    QWidget* _controlsArea;
    QVBoxLayout* _controlsLayout;

    CentreChoice _centre{CentreDisplay::nothing, QStringLiteral("-")};
    QString _centreKey = QStringLiteral("-");
    QStringList _noticeTexts;
    StageControls _controls = StageControls::none;
    bool _controlsCreatedNote = false;
    bool _controlsRetranscribing = false;

    // The current centre display's parts (those it has).
    QPointer<QWidget> _display;
    QPointer<QScrollArea> _scroll;
    QPointer<FlowingTranscript> _transcript;
    QPointer<PlainTextBlock> _lineA;
    QPointer<PlainTextBlock> _lineB;
    QPointer<QWidget> _bar;
    QPointer<QVBoxLayout> _chunkColumn;
    FollowScroll* _follow = nullptr;
    LatestButton* _latest;

    // Controls that change with the state.
    QPointer<VellisSegmented> _styleChoice;
    QPointer<RoundIconButton> _pause;

    // Display state of the centre, which "Try again" resets.
    qsizetype _seenLiveLength = 0;
    qsizetype _seenDraftLength = 0;
    int _seenChunkCount = 0;
    Stopwatch _chunkClock;
    qint64 _lastChunkAtMs = -1;
    int _chunkPaceMs = firstChunkPaceMs;
    int _chunkKey = 0;          // moves on at each chunk arrival
    int _laidOutChunkKey = -1;  // the arrival the chunk list shows
    bool _liveFollowing = true;
    bool _draftFollowing = true;
    bool _chunkFollowing = true;
};

}  // namespace vellis
