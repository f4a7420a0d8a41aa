#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace vellis {

// The system's notification service.
class NotificationSink {
public:
    virtual ~NotificationSink() = default;
    // Connects to the service; throws when there is none (no session, nobody serving it).
    virtual QCoro::Task<> initialise() = 0;
    // Shows a notification in place of the one `replacesId` names (0: none) and answers the id
    // of the one shown. Throws when the service refuses.
    virtual QCoro::Task<quint32> show(quint32 replacesId, QString title, QString body) = 0;
};

}  // namespace vellis
