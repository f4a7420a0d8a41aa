#include "features/capture/downloads/ModelDownloadNotifications.h"

#include "base/framework/ProviderContainer.h"
#include "base/framework/RunDetached.h"
#include "core/pipeline/speech/SpeechTexts.h"
#include "features/capture/downloads/ModelDownloadController.h"
#include "features/capture/downloads/ModelDownloadTexts.h"
#include "features/capture/notifications/CaptureNotifications.h"
#include "features/settings/SettingsScreens.h"
#include "features/settings/SettingsTexts.h"
#include "router/AppRouterProvider.h"
#include "ui/widgets/VellisHost.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vellis {
namespace {

// The file being fetched; before the first report, what the job fetches first.
QString fileBeingFetched(const ModelDownloadState& state) {
    if (!state.stage.isEmpty()) return state.stage;
    switch (state.job) {
        case ModelDownloadJob::transcript:
            return speech_texts::transcriptionModelStage();
        case ModelDownloadJob::language:
            return speech_texts::languageModelStage();
        case ModelDownloadJob::all:
            break;
    }
    return downloadtext::everyModel;
}

NotificationContent opensAiPage(QString title, QString body, std::optional<int> percent = std::nullopt) {
    return NotificationContent{std::move(title), std::move(body), percent, settingstexts::aiAndModels};
}

NotificationContent running(const ModelDownloadState& state) {
    // Rounded as the banner rounds, so both show the same number.
    const int percent = static_cast<int>(std::lround(std::clamp(state.progress, 0.0, 1.0) * 100));
    return opensAiPage(downloadtext::runningNotificationTitle,
                       fileBeingFetched(state) + downloadtext::runningNotificationSeparator +
                           QString::number(percent) + u'%',
                       percent);
}

void bringToFront(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

ModelDownloadNotifications::ModelDownloadNotifications(std::shared_ptr<ModelDownloadController> downloads,
                                                       std::shared_ptr<NotificationSink> sink,
                                                       OpenAiPage openAiPage, EventLog& log)
    : _downloads(std::move(downloads)),
      _sink(std::move(sink)),
      _openAiPage(std::move(openAiPage)),
      _log(log),
      _lastStatus(_downloads->state().status) {
    connect(_downloads.get(), &StateNotifier::changed, this, [this] { follow(_downloads->state()); });
    connect(_sink.get(), &NotificationSink::activated, this, &ModelDownloadNotifications::onActivated);
}

void ModelDownloadNotifications::follow(const ModelDownloadState& state) {
    const ModelDownloadStatus previous = std::exchange(_lastStatus, state.status);
    if (state.status == ModelDownloadStatus::downloading) {
        if (previous != ModelDownloadStatus::downloading && _service == Service::missing)
            _service = Service::unknown;
        _wanted = running(state);
    } else if (previous == ModelDownloadStatus::downloading) {
        switch (state.status) {
            case ModelDownloadStatus::error:
                _wanted = opensAiPage(downloadtext::interruptedNotificationTitle,
                                      downloadtext::interruptedNotificationBody);
                break;
            case ModelDownloadStatus::idle:
                // A queued job starts at once and takes the notification over.
                if (!state.queuedLabel)
                    _wanted = opensAiPage(downloadtext::readyNotificationTitle,
                                          downloadtext::readyNotificationBody);
                break;
            case ModelDownloadStatus::canceled:
                // The person stopped it: nothing to tell.
                _wanted.reset();
                break;
            case ModelDownloadStatus::downloading:
                break;
        }
    }
    if (_wanted != _shown && !_delivering) runDetached(deliver(), _log);
}

void ModelDownloadNotifications::onActivated(quint32 id) {
    if (id != 0 && id == _shownId && _openAiPage) _openAiPage();
}

QCoro::Task<> ModelDownloadNotifications::deliver() {
    // Kept alive until the service answers, even when its entry is disposed meanwhile.
    const auto self = shared_from_this();
    _delivering = true;
    while (_wanted != _shown) {
        const std::optional<NotificationContent> next = _wanted;
        if (co_await serviceAnswers()) co_await send(next);
        _shown = next;
    }
    _delivering = false;
}

QCoro::Task<bool> ModelDownloadNotifications::serviceAnswers() {
    if (_service == Service::unknown) {
        try {
            co_await _sink->initialise();
            _service = Service::answers;
        } catch (const std::exception& error) {
            _service = Service::missing;
            logFailureOnce(error);
        }
    }
    co_return _service == Service::answers;
}

QCoro::Task<> ModelDownloadNotifications::send(std::optional<NotificationContent> content) {
    try {
        if (content) {
            _shownId = co_await _sink->show(_shownId, *content);
        } else if (_shownId != 0) {
            co_await _sink->close(std::exchange(_shownId, 0));
        }
    } catch (const std::exception& error) {
        logFailureOnce(error);
    }
}

void ModelDownloadNotifications::logFailureOnce(const std::exception& error) {
    if (std::exchange(_failureLogged, true)) return;
    _log.error(QStringLiteral("notification.unavailable"), error);
}

const Provider<ModelDownloadNotifications> modelDownloadNotificationsProvider{
    "modelDownloadNotifications", [](Ref& ref) {
        // A click can come while the program closes, after the container has gone.
        QPointer<ProviderContainer> container(&ref.container());
        auto openAiPage = [container] {
            if (!container) return;
            if (QWidget* window = VellisHost::window()) bringToFront(window);
            const auto router = container->read(appRouterProvider);
            const Destination aiPage(SettingsPageScreenArgs{SettingsPane::ai});
            // A second click does not stack the page twice.
            if (router->destination() != aiPage) router->push(aiPage);
        };
        return std::make_shared<ModelDownloadNotifications>(ref.watch(modelDownloadControllerProvider),
                                                            ref.watch(notificationSinkProvider),
                                                            std::move(openAiPage));
    }};

}  // namespace vellis
