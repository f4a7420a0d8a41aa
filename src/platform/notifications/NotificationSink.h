#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace vellis {

// What one notification says.
struct NotificationContent {
    QString title;
    QString body;
    // A progress bar at this many percent (0 to 100); none without it.
    std::optional<int> percent;
    // Clicking the notification is reported (activated) only when it has a default action; this
    // is the action's label, which some desktops show.
    std::optional<QString> defaultAction;

    bool operator==(const NotificationContent&) const = default;
};

// The system's notification service.
class NotificationSink : public QObject {
    Q_OBJECT

public:
    ~NotificationSink() override = default;
    // Connects to the service; throws when there is none (no session, nobody serving it).
    virtual QCoro::Task<> initialise() = 0;
    // Shows a notification in place of the one `replacesId` names (0: none) and answers the id
    // of the one shown. Throws when the service refuses.
    virtual QCoro::Task<quint32> show(quint32 replacesId, NotificationContent content) = 0;
    // Takes a shown notification away. Throws when the service refuses.
    virtual QCoro::Task<> close(quint32 id) = 0;

Q_SIGNALS:
    // The person clicked the notification with this id, which has a default action.
    void activated(quint32 id);
};

}  // namespace vellis
