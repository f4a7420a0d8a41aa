#pragma once

#include "platform/channels/MethodCall.h"

#include <QString>

namespace vellis {

// One named channel to the host (see ChannelMessenger). Cheap to make; every channel of the same
// name is the same channel.
class MethodChannel {
public:
    explicit MethodChannel(QString name) : _name(std::move(name)) {}

    const QString& name() const { return _name; }

    // The host's answer. Fails with MissingImplementationError when the host has no such method,
    // or with the host's own failure (usually a PlatformException).
    QCoro::Task<QVariant> invoke(const QString& method, const QVariant& arguments = {}) const;

    // Handles the calls the host sends in on this channel, replacing any earlier handler.
    void setIncomingHandler(MethodCallHandler handler) const;

private:
    QString _name;
};

}  // namespace vellis
