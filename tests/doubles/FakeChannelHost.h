#pragma once

#include "platform/channels/ChannelErrors.h"
#include "platform/channels/ChannelHost.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

namespace vellis::testing {

// A host for the channels that records every call and answers from a script, a few milliseconds
// later on a real timer, as a host in another process would. A method without a script answers
// nothing (success). Install it with ScopedChannelHost.
class FakeChannelHost final : public ChannelHost {
public:
    struct Call {
        QString channel;
        QString method;
        QVariant arguments;
    };

    void answer(const QString& channel, const QString& method, QVariant value);
    void failWith(const QString& channel, const QString& method, PlatformException error);
    // As a host that has no handler for the method.
    void lackMethod(const QString& channel, const QString& method);

    QCoro::Task<QVariant> handle(QString channel, MethodCall call) override;

    // Sends a call in, as the host does when the user acts on something it shows.
    static QCoro::Task<QVariant> sendIn(QString channel, QString method, QVariant arguments);

    // The recorded calls on one channel, in order.
    QList<Call> callsOn(const QString& channel) const;
    QStringList methodsCalledOn(const QString& channel) const;

    QList<Call> calls;
    int answerDelayMs = 5;

private:
    struct Script {
        QVariant value;
        std::optional<PlatformException> failure;
        bool missing = false;
    };
    QHash<QString, Script> _scripts;  // by "channel method"
};

}  // namespace vellis::testing
