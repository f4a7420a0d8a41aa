#include "features/capture/view/CaptureScreen.h"

#include "base/framework/PreferencesStoreProvider.h"
#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "core/data/model/NoteStyle.h"
#include "core/sync/AccountController.h"
#include "features/account/providers/AccountProviders.h"
#include "features/capture/CaptureController.h"
#include "features/capture/CaptureInPaneController.h"
#include "features/capture/CaptureTexts.h"
#include "features/capture/CloudConsent.h"
#include "features/capture/LeaveHintController.h"
#include "features/capture/bridges/ProcessingService.h"
#include "features/capture/downloads/ModelDownloadController.h"
#include "features/capture/notifications/CaptureNotifications.h"
#include "features/capture/providers/ModelProviders.h"
#include "features/capture/settings/CaptureSettingsController.h"
#include "features/capture/view/CaptureStageContent.h"
#include "features/capture/view/StageWidgets.h"
#include "features/notes/NoteScreens.h"
#include "features/shell/SelectionState.h"
#include "features/shell/ShellScope.h"
#include "router/AppRouterProvider.h"
#include "router/ScreenRegistry.h"
#include "ui/theme/Theme.h"
#include "ui/theme/VellisIcons.h"
#include "ui/widgets/Dialogs.h"
#include "ui/widgets/GrainOverlay.h"
#include "ui/widgets/PlainTextBlock.h"
#include "ui/widgets/Toast.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace vellis {

namespace t = capturetexts;

namespace {

// The accent "Try again" pill of the error view.
class AccentPill : public QAbstractButton {
public:
    AccentPill(const QString& name, const QString& text, QWidget* parent) : QAbstractButton(parent) {
        setObjectName(name);
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(Theme::of(this).type.uiStrong.font(Theme::instance().textScale()));
        return {int(std::ceil(metrics.horizontalAdvance(text()) + 2 * VellisSpacing::standard().xl)), 40};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const VellisTheme theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? theme.colors.accent.darker(110) : theme.colors.accent);
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setFont(theme.type.uiStrong.font(Theme::instance().textScale()));
        painter.setPen(theme.colors.paper);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

}  // namespace

CaptureScreen::CaptureScreen(ProviderContainer& container, CaptureScreenArgs args, ViewTime time,
                             QWidget* parent)
    : QWidget(parent),
      _container(container),
      _args(std::move(args)),
      _time(time),
      _capture(container.read(captureControllerProvider)) {
    setObjectName(QStringLiteral("capture-screen"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    connect(_capture.get(), &StateNotifier::changed, this, &CaptureScreen::onStateChanged);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &CaptureScreen::onApplicationStateChanged);
    showBody();
}

CaptureScreen::~CaptureScreen() {
    // Provider writes wait for a later task: the view tree may be in the middle of being torn down.
    const auto active = _container.read(captureScreenActiveProvider);
    QTimer::singleShot(0, active.get(), [active] { active->set(false); });
    if (_keepScreenOnActive) runDetached(ProcessingService::keepScreenOn(false));
    if (!_capture->isRecording() && !_capture->isProcessing()) {
        runDetached(_capture->cancel());
        if (_args.inPane) {
            const auto paneController = _container.read(captureInPaneProvider);
            QTimer::singleShot(0, paneController.get(), [paneController] { paneController->clear(); });
        }
    }
}

void CaptureScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus();
    if (_firstFrameDone) return;
    _firstFrameDone = true;
    QTimer::singleShot(0, this, &CaptureScreen::afterFirstFrame);
}

void CaptureScreen::afterFirstFrame() {
    _container.read(captureScreenActiveProvider)->set(true);
    attachOrStart();
}

void CaptureScreen::attachOrStart() {
    const CaptureStage stage = _capture->state().stage;
    const bool active = stage == CaptureStage::recording || stageIsProcessing(stage);
    if (_args.reopen && !active) {
        leave();
        return;
    }
    if (!active) {
        runDetached(start());
        return;
    }
    if (stageIsProcessing(stage)) {
        _capture->clearBackgrounded();
        runDetached(ProcessingService::stop());
    }
}

QCoro::Task<> CaptureScreen::start() {
    QPointer<CaptureScreen> self(this);
    co_await ensureCloudReady();
    if (!self) co_return;
    const NewNoteTarget& target = _args.target;
    if (target.regenerateNoteId) {
        runDetached(_capture->regenerate(
            *target.regenerateNoteId,
            RegenerationRequest{target.recordHistory, noteStyleFromName(target.style.value_or(QString())),
                                target.summaryOnly}));
        co_return;
    }
    if (target.mediaPath) {
        runDetached(_capture->importAudio(
            *target.mediaPath, target.redoNoteId,
            AudioImportOptions{target.notebookId, target.folderId, target.forceLocal, target.isVideo}));
        co_return;
    }
    runDetached(_capture->begin(_args.target.notebookId, _args.target.folderId));
}

QCoro::Task<> CaptureScreen::ensureCloudReady() {
    if (_container.read(accountControllerProvider)->state().status != AccountStatus::signedIn) co_return;
    QPointer<CaptureScreen> self(this);
    const auto preferences = _container.read(preferencesStoreProvider);
    const auto notifications = _container.read(captureNotificationsProvider);
    const auto settings = _container.read(captureSettingsProvider);
    if (settings->state().cloudProcessingEnabled) {
        if (cloudConsented(*preferences)) {
            co_await notifications->ensureNotificationPermission();
            co_return;
        }
        const bool consented = co_await ensureCloudConsent(this, preferences);
        if (consented) co_await notifications->ensureNotificationPermission();
        co_return;
    }
    if (_args.target.regenerateNoteId || cloudOfferShown(*preferences)) co_return;
    // Recorded first, so that the offer is made at most once even if the program ends meanwhile.
    setCloudOfferShown(*preferences);
    if (!self) co_return;
    const bool accepted = co_await offerCloudProcessing(this);
    if (accepted) {
        setCloudConsented(*preferences);
        settings->setCloudProcessingEnabled(true);
        co_await notifications->ensureNotificationPermission();
        co_return;
    }
    if (self) showVellisToast(t::cloudOfferDeclinedToast);
}

void CaptureScreen::leave() {
    if (_left) return;
    _left = true;
    _container.read(captureScreenActiveProvider)->set(false);
    if (_args.inPane) {
        _container.read(captureInPaneProvider)->clear();
        return;
    }
    const auto router = _container.read(appRouterProvider);
    if (router->canPop()) router->pop();
}

bool CaptureScreen::takeBackRequest() {
    if (_capture->state().stage == CaptureStage::done || _showingError) {
        leave();
        return true;
    }
    runDetached(onBack());
    return true;
}

QCoro::Task<> CaptureScreen::onBack() {
    QPointer<CaptureScreen> self(this);
    const CaptureStage stage = _capture->state().stage;
    if (stage == CaptureStage::recording) {
        // The recording goes on; the mini bar stands for it.
    } else if (stageIsProcessing(stage)) {
        _capture->markBackgrounded();
        runDetached(ProcessingService::start());
    } else if (stage == CaptureStage::preparing) {
        const auto capture = _capture;
        co_await capture->discard();
    }
    if (self) leave();
}

QCoro::Task<> CaptureScreen::confirmDiscardRecording() {
    QPointer<CaptureScreen> self(this);
    const std::optional<bool> answer =
        co_await showConfirmDialog(this, t::discardRecordingTitle, t::discardRecordingMessage,
                                   t::discardConfirm, t::keepRecording, true);
    if (!self || answer != true) co_return;
    const auto capture = _capture;
    co_await capture->discard();
    if (self) leave();
}

QCoro::Task<> CaptureScreen::onDiscard() {
    QPointer<CaptureScreen> self(this);
    // Cancelling a re-transcription loses nothing, so that question is not a destructive one.
    const bool retranscribing = _capture->retranscribing();
    QCoro::Task<std::optional<bool>> asking =
        retranscribing
            ? showConfirmDialog(this, t::cancelRetranscriptionTitle, t::cancelRetranscriptionMessage,
                                t::stopConfirm, t::keepTranscribing, false)
            : showConfirmDialog(this, t::discardNoteTitle, t::discardNoteMessage, t::discardConfirm,
                                t::cancelLabel, true);
    const std::optional<bool> answer = co_await std::move(asking);
    if (!self || answer != true) co_return;
    const auto capture = _capture;
    co_await capture->discard();
    if (self) leave();
}

QCoro::Task<> CaptureScreen::onSaveLater() {
    const auto capture = _capture;
    co_await capture->deferProcessing();
}

void CaptureScreen::onStateChanged() {
    const CaptureState& s = _capture->state();
    // Still kept while a page that was left lives on, so that the screen is not held on.
    updateKeepScreenOn(s.stage);
    if (_left) return;
    if (s.cloudBusy && !_busyHandled) {
        _busyHandled = true;
        runDetached(handleRefusal(Refusal::busy, s.cloudBusyGlobal));
        return;
    }
    if (s.importTooLong && !_tooLongHandled) {
        _tooLongHandled = true;
        runDetached(handleRefusal(Refusal::tooLong, false));
        return;
    }
    if (s.importTooLarge && !_tooLargeHandled) {
        _tooLargeHandled = true;
        runDetached(handleRefusal(Refusal::tooLarge, false));
        return;
    }
    const bool wantsError = s.stage == CaptureStage::error;
    if (wantsError != _showingError && !(_showingError && s.stage == CaptureStage::preparing)) {
        _showingError = wantsError;
        showBody();
    }
    if (!_leaveHintChecked && stageIsProcessing(s.stage) && s.stage != CaptureStage::extracting) {
        _leaveHintChecked = true;
        maybeShowLeaveHint();
    }
    if (s.stage == CaptureStage::done && s.savedNoteId && !_handedOver && _firstFrameDone) {
        _handedOver = true;
        handOver(*s.savedNoteId);
    }
}

// One question for the three ways the cloud can refuse a capture: process it on the device when
// the models are here, else download them; either way the capture's audio is kept.
QCoro::Task<> CaptureScreen::handleRefusal(Refusal refusal, bool global) {
    QPointer<CaptureScreen> self(this);
    const bool modelsHere = _container.read(modelServiceProvider)->modelsDownloaded();
    QString title;
    QString message;
    QString cancel = t::cancelLabel;
    QString toast = t::downloadingForImport;
    switch (refusal) {
        case Refusal::busy:
            title = t::busyTitle;
            message = (global ? t::busyGlobal : t::busyForUser) +
                      (modelsHere ? t::busyWithModels : t::busyWithoutModels);
            cancel = t::notNow;
            toast = t::downloadingForRecording;
            break;
        case Refusal::tooLong:
            title = t::tooLongTitle;
            message = modelsHere ? t::tooLongWithModels : t::tooLongWithoutModels;
            break;
        case Refusal::tooLarge:
            title = t::tooLargeTitle;
            message = modelsHere ? t::tooLargeWithModels : t::tooLargeWithoutModels;
            break;
    }
    const std::optional<bool> answer = co_await showConfirmDialog(
        this, title, message, modelsHere ? t::processOnDevice : t::downloadModels, cancel, false);
    if (!self) co_return;
    if (answer != true) {
        leave();
        co_return;
    }
    if (modelsHere) {
        // The same refusal may come again from the device's run.
        switch (refusal) {
            case Refusal::busy:
                _busyHandled = false;
                break;
            case Refusal::tooLong:
                _tooLongHandled = false;
                break;
            case Refusal::tooLarge:
                _tooLargeHandled = false;
                break;
        }
        runDetached(_capture->retryImportOnDevice());
        co_return;
    }
    runDetached(_container.read(modelDownloadControllerProvider)->download());
    showVellisToast(toast);
    leave();
}

void CaptureScreen::updateKeepScreenOn(CaptureStage stage) {
    const bool wanted = stageIsProcessing(stage) && !_capture->viaCloud() &&
                        _container.read(captureSettingsProvider)->state().keepScreenOnWhileProcessing;
    if (wanted == _keepScreenOnActive) return;
    _keepScreenOnActive = wanted;
    runDetached(ProcessingService::keepScreenOn(wanted));
}

void CaptureScreen::maybeShowLeaveHint() {
    const auto hint = _container.read(leaveHintProvider);
    if (hint->wasShown()) return;
    hint->markShown();
    showVellisToast(t::leaveHintToast);
}

void CaptureScreen::handOver(const QString& noteId) {
    _left = true;
    const auto select = [this, noteId] {
        _container.read(selectedNoteProvider)->set(noteId);
        _container.read(paneModeProvider)->set(PaneMode::read);
    };
    _container.read(captureScreenActiveProvider)->set(false);
    if (_args.inPane) {
        _container.read(captureInPaneProvider)->clear();
        select();
        return;
    }
    const auto router = _container.read(appRouterProvider);
    if (isExpanded(this)) {
        select();
        if (router->canPop()) router->pop();
        return;
    }
    if (!_args.target.regenerateNoteId || !router->canPop()) {
        router->pushReplacement(NoteViewScreenArgs{noteId});
    } else {
        router->pop();
    }
}

void CaptureScreen::onApplicationStateChanged(Qt::ApplicationState state) {
    if (!_capture->isProcessing()) return;
    if (state == Qt::ApplicationActive) {
        _capture->clearBackgrounded();
        runDetached(ProcessingService::stop());
        return;
    }
    _capture->markBackgrounded();
    runDetached(ProcessingService::start());
}

void CaptureScreen::showBody() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    const auto drop = [](QWidget*& widget) {
        if (!widget) return;
        widget->hide();
        widget->deleteLater();
        widget = nullptr;
    };
    if (_showingError) {
        if (_content) {
            QWidget* content = _content;
            drop(content);
            _content = nullptr;
        }
        if (!_errorView) {
            _errorView = buildErrorView();
            column->addWidget(_errorView);
        }
    } else {
        drop(_errorView);
        if (!_content) {
            _content = new CaptureStageContent(
                _container, _args.target.mediaPath.has_value(),
                StageActions{[this] { runDetached(onBack()); },
                             [this] { runDetached(confirmDiscardRecording()); },
                             [this] { runDetached(onSaveLater()); }, [this] { runDetached(onDiscard()); }},
                _time, this);
            column->addWidget(_content);
        }
    }
    if (!_args.inPane) {
        // A page over the film grain; in the pane the body stands alone.
        if (!_grain) _grain = new GrainOverlay(this);
        _grain->raise();
    }
}

QWidget* CaptureScreen::buildErrorView() {
    const VellisTheme theme = Theme::of(this);
    const CaptureState& s = _capture->state();
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("capture-error"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(int(theme.space.lg), int(theme.space.md), int(theme.space.lg),
                               int(theme.space.xl));
    auto* top = new QHBoxLayout();
    auto* back = new RoundIconButton(QStringLiteral("capture-error-back"), 40, 22, view);
    back->setIcon(_args.inPane ? VellisIcons::arrowDown() : VellisIcons::back());
    back->setMuted(true);
    connect(back, &QAbstractButton::clicked, this, &CaptureScreen::leave);
    top->addWidget(back);
    top->addStretch(1);
    column->addLayout(top);
    column->addStretch(1);
    auto* title = new PlainTextBlock(s.errorTitle.value_or(t::errorTitleDefault), theme.type.title,
                                     theme.colors.ink, view);
    title->setObjectName(QStringLiteral("capture-error-title"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto* message = new PlainTextBlock(s.error.value_or(t::errorMessageDefault), theme.type.body,
                                       theme.colors.muted, view);
    message->setObjectName(QStringLiteral("capture-error-message"));
    message->setAlignment(Qt::AlignHCenter);
    message->setMaximumWidth(440);
    column->addWidget(message, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(int(theme.space.md));
    buttons->addStretch(1);
    auto* goBack =
        new TextIconButton(QStringLiteral("capture-go-back"), VellisIcons::back(), t::goBack, true, view);
    connect(goBack, &QAbstractButton::clicked, this, &CaptureScreen::leave);
    buttons->addWidget(goBack);
    auto* retry = new AccentPill(QStringLiteral("capture-try-again"), t::tryAgain, view);
    connect(retry, &QAbstractButton::clicked, this, &CaptureScreen::tryAgain);
    buttons->addWidget(retry);
    buttons->addStretch(1);
    column->addSpacing(int(theme.space.xl));
    column->addLayout(buttons);
    column->addStretch(1);
    return view;
}

void CaptureScreen::tryAgain() {
    _showingError = false;
    showBody();
    if (_content) _content->resetDisplay();
    runDetached(start());
}

void CaptureScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::of(this).colors.paper);
}

void registerCaptureScreens(ProviderContainer& container) {
    container.read(screenRegistryProvider)
        ->provide<CaptureScreenArgs>(
            [&container](const CaptureScreenArgs& args) { return new CaptureScreen(container, args); });
}

}  // namespace vellis
