#pragma once

#include "router/NavigatorView.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

class QWindow;

namespace vellis {

class AppRouter;
class ProviderContainer;
struct RoutePage;

// The root view: the router's pages (the desktop shell among them) with the app-wide overlays
// above them. It keeps the long-lived controllers of other subsystems alive, stops sync and
// audio backup on sign-out, asks the first-sync merge question and lets the recording channel
// reopen the capture view.
class VellisApp : public QWidget {
    Q_OBJECT

public:
    explicit VellisApp(ProviderContainer& container, QWidget* parent = nullptr);
    ~VellisApp() override;

    NavigatorView* rootNavigatorView() const { return _rootView; }
    NavigatorView* shellNavigatorView() const { return _shellView; }
    // Bottom to top: audio player, capture mini bar, recovery gate, boot splash, window chrome.
    const std::vector<QWidget*>& overlays() const { return _overlays; }

    // The recording channel's "open" request.
    void openCaptureFromNotification();

    // A back request (Escape, the mouse's back button) that no view took: the top root page
    // decides when it takes back requests, else it is popped when a page lies below it. The
    // shell's pages have their own handling.
    bool handleRootBackRequest();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* buildRootPage(const RoutePage& page);
    QWidget* buildShellPage(const RoutePage& page);
    void showRoutes();
    void keepControllersAlive();
    void listenToAccount();
    void listenToMergePrompt();
    void openMergeDialogWhenDue();
    QCoro::Task<> askMergeChoice(QWidget* context);
    void afterFirstFrame();

    ProviderContainer& _container;
    std::shared_ptr<AppRouter> _router;
    NavigatorView* _rootView;
    QPointer<NavigatorView> _shellView;
    std::vector<QWidget*> _overlays;
    std::vector<std::shared_ptr<void>> _keptAlive;
    bool _signedIn = false;
    bool _mergePromptRaised = false;
    bool _mergeAskedForThisRaise = false;
    bool _mergeDialogOpen = false;
    bool _firstFrameDone = false;
    // The window whose first expose the after-first-frame work waits for; none once it came.
    QPointer<QWindow> _exposeWatch;
};

}  // namespace vellis
