#pragma once

#include "platform/notifications/NotificationSink.h"

#include <QList>
#include <QString>

namespace vellis::testing {

// A notification service that keeps what it shows as the user would see it: a notification that
// replaces a shown one takes its place and keeps its id. Answers a few milliseconds later.
class FakeNotificationSink final : public NotificationSink {
public:
    struct Shown {
        quint32 id;
        QString title;
        QString body;

        bool operator==(const Shown&) const = default;
    };

    QCoro::Task<> initialise() override;
    QCoro::Task<quint32> show(quint32 replacesId, NotificationContent content) override;
    QCoro::Task<> close(quint32 id) override;

    int failingInitialisations = 0;  // this many set-ups fail before one succeeds
    bool refuseShowing = false;
    int initialiseCalls = 0;
    QList<Shown> visible;
    int answerDelayMs = 5;

private:
    quint32 _nextId = 1;
};

}  // namespace vellis::testing
