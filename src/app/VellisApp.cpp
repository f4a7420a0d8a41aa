#include "app/VellisApp.h"

#include "app/AppTexts.h"
#include "app/RootOverlays.h"
#include "app/ToastPresenter.h"
#include "base/framework/NotificationOpenHook.h"
#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/capture/CaptureScreen.h"
#include "features/capture/bridges/RecordingService.h"
#include "features/capture/downloads/ModelDownloadNotifications.h"
#include "features/shell/ShellScope.h"
#include "features/shell/VellisShell.h"
#include "features/shell/update/UpdateNudgeController.h"
#include "router/AppRouterProvider.h"
#include "router/BackRequest.h"
#include "router/NavigatorView.h"
#include "router/RootNavigatorKey.h"
#include "router/ScreenRegistry.h"
#include "standins/FrameStandIns.h"
#include "standins/SyncStandIns.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>

namespace vellis {

VellisApp::VellisApp(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container), _router(container.read(appRouterProvider)) {
    _rootView = new NavigatorView([this](const RoutePage& page) { return buildRootPage(page); }, this);
    rootNavigatorKey.attach(_rootView);

    const auto overlays = container.read(rootOverlaysProvider);
    for (const RootOverlays::Factory& factory :
         {overlays->audioPlayer, overlays->captureMiniBar, overlays->dbRecoveryGate, overlays->bootSplash}) {
        _overlays.push_back(factory(this));
    }
    _overlays.push_back(new EmptyOverlay(QStringLiteral("DesktopWindowChrome"), this));
    for (QWidget* overlay : _overlays) overlay->raise();

    NotificationOpenHook::set([this] { openCaptureFromNotification(); });
    container.read(recordingServiceProvider)->installIncomingHandler();

    keepControllersAlive();
    listenToAccount();
    listenToMergePrompt();

    connect(_router.get(), &AppRouter::changed, this, &VellisApp::showRoutes);
    showRoutes();
}

VellisApp::~VellisApp() {
    NotificationOpenHook::clear();
}

QWidget* VellisApp::buildRootPage(const RoutePage& page) {
    if (!page.isShell()) return _container.read(screenRegistryProvider)->build(page.destination.screen);
    auto* shellPages =
        new NavigatorView([this](const RoutePage& shellPage) { return buildShellPage(shellPage); });
    _shellView = shellPages;
    shellPages->showPages(_router->shellNavigator().pages());
    return new VellisShell(_container, shellPages);
}

QWidget* VellisApp::buildShellPage(const RoutePage& page) {
    return _container.read(screenRegistryProvider)->build(page.destination.screen);
}

void VellisApp::showRoutes() {
    _rootView->showPages(_router->rootNavigator().pages());
    if (_shellView) _shellView->showPages(_router->shellNavigator().pages());
}

void VellisApp::keepControllersAlive() {
    _keptAlive.push_back(_container.read(syncControllerProvider));
    _keptAlive.push_back(_container.read(settingsSyncProvider));
    _keptAlive.push_back(_container.read(audioBackupControllerProvider));
    _keptAlive.push_back(_container.read(folderImportControllerProvider));
    _keptAlive.push_back(_container.read(autoUpdateControllerProvider));
    _keptAlive.push_back(_container.read(modelDownloadNotificationsProvider));
}

// Signing out stops sync, then audio backup; the first value and every other change do nothing.
void VellisApp::listenToAccount() {
    const auto account = _container.read(accountControllerProvider);
    _signedIn = account->state().status == AccountStatus::signedIn;
    connect(account.get(), &StateNotifier::changed, this, [this] {
        const bool signedIn =
            _container.read(accountControllerProvider)->state().status == AccountStatus::signedIn;
        const bool signedOut = _signedIn && !signedIn;
        _signedIn = signedIn;
        if (!signedOut) return;
        _container.read(syncControllerProvider)->stop();
        _container.read(audioBackupControllerProvider)->stop();
    });
}

// The merge question is asked once per raise of the prompt. A prompt raised while no window
// shows waits for it, so that the choice is not lost.
void VellisApp::listenToMergePrompt() {
    const auto prompt = _container.read(mergePromptProvider);
    connect(prompt.get(), &StateNotifier::changed, this, [this] {
        const bool raised = _container.read(mergePromptProvider)->state();
        if (raised && !_mergePromptRaised) _mergeAskedForThisRaise = false;
        _mergePromptRaised = raised;
        openMergeDialogWhenDue();
    });
    _mergePromptRaised = prompt->state();
}

void VellisApp::openMergeDialogWhenDue() {
    if (!_mergePromptRaised || _mergeAskedForThisRaise || _mergeDialogOpen) return;
    QWidget* context = rootNavigatorKey.currentContext();
    if (!context) return;
    _mergeAskedForThisRaise = true;
    _mergeDialogOpen = true;
    runDetached(askMergeChoice(context));
}

QCoro::Task<> VellisApp::askMergeChoice(QWidget* context) {
    QPointer<VellisApp> self(this);
    const auto dialog = _container.read(mergeChoiceDialogProvider);
    std::optional<MergeStrategy> strategy;
    {
        // However the dialog ends, failing included, it no longer counts as open.
        const auto closed = qScopeGuard([&self] {
            if (self) self->_mergeDialogOpen = false;
        });
        strategy = co_await dialog->ask(context);
    }
    if (!self) co_return;
    if (strategy) {
        _container.read(syncControllerProvider)->resolveMerge(*strategy);
        if (*strategy == MergeStrategy::discardLocal) {
            _container.read(toastPresenterProvider)->show(apptexts::localNotesMovedToTrash);
        }
    }
    openMergeDialogWhenDue();
}

void VellisApp::openCaptureFromNotification() {
    if (_container.read(captureScreenActiveProvider)->state()) return;
    QWidget* context = rootNavigatorKey.currentContext();
    if (context && isExpanded(context)) {
        _container.read(captureInPaneProvider)->reopen();
        return;
    }
    _router->push(CaptureScreenArgs{NewNoteTarget{}, true});
}

bool VellisApp::handleRootBackRequest() {
    if (_router->isShellOnTop()) return false;
    if (auto* page = dynamic_cast<TakesBackRequests*>(_rootView->currentPage()))
        return page->takeBackRequest();
    if (!_router->canPop()) return false;
    _router->pop();
    return true;
}

void VellisApp::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && handleRootBackRequest()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VellisApp::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::BackButton && handleRootBackRequest()) {
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void VellisApp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _rootView->setGeometry(rect());
    for (QWidget* overlay : _overlays) overlay->setGeometry(rect());
}

void VellisApp::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!_firstFrameDone && !_exposeWatch) {
        // A timer started now would run before the window system's expose, and so before the
        // first frame: its work (the update check brings up TLS) would hold that frame back.
        // The frame is painted and flushed while the expose is handled; the work follows it.
        QWindow* handle = window()->windowHandle();
        if (!handle || handle->isExposed()) {
            _firstFrameDone = true;
            QTimer::singleShot(0, this, &VellisApp::afterFirstFrame);
        } else {
            _exposeWatch = handle;
            handle->installEventFilter(this);
        }
    }
    // The window is ready now: a merge prompt raised before it asks now.
    QTimer::singleShot(0, this, &VellisApp::openMergeDialogWhenDue);
}

bool VellisApp::eventFilter(QObject* watched, QEvent* event) {
    // Seen before the window handles it; the timer runs after the frame that handling paints.
    if (watched == _exposeWatch && event->type() == QEvent::Expose && _exposeWatch->isExposed()) {
        _exposeWatch->removeEventFilter(this);
        _exposeWatch = nullptr;
        _firstFrameDone = true;
        QTimer::singleShot(0, this, &VellisApp::afterFirstFrame);
    }
    return QWidget::eventFilter(watched, event);
}

void VellisApp::afterFirstFrame() {
    _container.read(autoUpdateControllerProvider)->launchStep();
    runDetached(_container.read(updateNudgeControllerProvider)->checkOnLaunch());
}

}  // namespace vellis
