#pragma once

#include "base/framework/EventLog.h"
#include "base/framework/Provider.h"
#include "features/capture/downloads/ModelDownloadState.h"
#include "platform/notifications/NotificationSink.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace vellis {

class ModelDownloadController;

// Desktop notifications that follow the model downloads: one notification, replaced in place,
// shows the running download and its progress, then says that it was interrupted or, when no
// further job waits, that the models are ready; a cancelled download takes it away. Clicking it
// opens the AI & models page.
//
// It only watches the download controller, so no download ever waits for the notification
// service. Without a service, or when the service refuses, the first failure is logged and the
// notifications are dropped; the service is looked for again when the next download starts. One
// call to the service runs at a time, and whatever changed meanwhile goes out as one update.
class ModelDownloadNotifications : public QObject,
                                   public std::enable_shared_from_this<ModelDownloadNotifications> {
    Q_OBJECT

public:
    // Brings the AI & models page up for the person who clicked.
    using OpenAiPage = std::function<void()>;

    ModelDownloadNotifications(std::shared_ptr<ModelDownloadController> downloads,
                               std::shared_ptr<NotificationSink> sink, OpenAiPage openAiPage,
                               EventLog& log = EventLog::shared());

private:
    enum class Service { unknown, answers, missing };

    void follow(const ModelDownloadState& state);
    void onActivated(quint32 id);
    QCoro::Task<> deliver();
    QCoro::Task<bool> serviceAnswers();
    QCoro::Task<> send(std::optional<NotificationContent> content);
    void logFailureOnce(const std::exception& error);

    std::shared_ptr<ModelDownloadController> _downloads;
    std::shared_ptr<NotificationSink> _sink;
    OpenAiPage _openAiPage;
    EventLog& _log;
    ModelDownloadStatus _lastStatus;
    Service _service = Service::unknown;
    bool _failureLogged = false;
    bool _delivering = false;
    // What the notification should say (nothing: no notification), and what it says now.
    std::optional<NotificationContent> _wanted;
    std::optional<NotificationContent> _shown;
    quint32 _shownId = 0;
};

// Built with the download controller and kept for the run; clicking opens the AI & models page
// through the router.
extern const Provider<ModelDownloadNotifications> modelDownloadNotificationsProvider;

}  // namespace vellis
