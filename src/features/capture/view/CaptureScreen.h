#pragma once

#include "features/capture/CaptureScreen.h"
#include "features/capture/view/ViewTime.h"
#include "router/BackRequest.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

namespace vellis {

class CaptureController;
class CaptureStageContent;
class ProviderContainer;
enum class CaptureStage;

// The capture view, as the page "/capture" or in the wide layout's reading pane. It starts a
// capture when none is active and attaches to the active one otherwise; leaving it never stops a
// recording or a processing run. It keeps no capture state of its own.
class CaptureScreen : public QWidget, public TakesBackRequests {
    Q_OBJECT
public:
    CaptureScreen(ProviderContainer& container, CaptureScreenArgs args, ViewTime time = {},
                  QWidget* parent = nullptr);
    ~CaptureScreen() override;

    // Routed: only a finished capture lets its page go; any other back request runs the back
    // behaviour instead.
    bool takeBackRequest() override;

    bool showsError() const { return _errorView != nullptr; }
    CaptureStageContent* content() const { return _content; }
    const CaptureScreenArgs& args() const { return _args; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void afterFirstFrame();
    void attachOrStart();
    QCoro::Task<> start();
    QCoro::Task<> ensureCloudReady();
    void leave();
    QCoro::Task<> onBack();
    QCoro::Task<> confirmDiscardRecording();
    QCoro::Task<> onDiscard();
    QCoro::Task<> onSaveLater();
    void onStateChanged();
    void updateKeepScreenOn(CaptureStage stage);
    void maybeShowLeaveHint();
    enum class Refusal { busy, tooLong, tooLarge };
    QCoro::Task<> handleRefusal(Refusal refusal, bool global);
    void handOver(const QString& noteId);
    void onApplicationStateChanged(Qt::ApplicationState state);
    void showBody();
    QWidget* buildErrorView();
    void tryAgain();

    ProviderContainer& _container;
    CaptureScreenArgs _args;
    ViewTime _time;
    std::shared_ptr<CaptureController> _capture;
    bool _firstFrameDone = false;
    bool _leaveHintChecked = false;
    bool _keepScreenOnActive = false;
    bool _handedOver = false;
    bool _left = false;
    bool _busyHandled = false;
    bool _tooLongHandled = false;
    bool _tooLargeHandled = false;  // left (or handed over): a page on its way out changes nothing more
    bool _showingError = false;
    CaptureStageContent* _content = nullptr;
    QWidget* _errorView = nullptr;
    QWidget* _grain = nullptr;
};

// Registers the capture view for the page "/capture" and the reading pane, over the stand-in.
void registerCaptureScreens(ProviderContainer& container);

}  // namespace vellis
