#pragma once

#include "platform/channels/ChannelHost.h"
#include "platform/desktop/DesktopServices.h"
#include "platform/devicestats/DesktopDeviceStats.h"

namespace vellis {

// The host of the four channels inside the program itself, for the desktop: the recording
// indicator, background processing and keeping the screen on go to the desktop services given
// (and succeed whatever those do); device statistics come from /proc and /sys; AAC is encoded
// with FFmpeg on a worker thread. Any other channel or method is a missing implementation.
class DesktopChannelHost final : public ChannelHost {
public:
    explicit DesktopChannelHost(DeviceStatsSources statsSources = systemDeviceStatsSources(),
                                DesktopServices desktop = {});

    QCoro::Task<QVariant> handle(QString channel, MethodCall call) override;

private:
    QCoro::Task<QVariant> readDeviceStats();
    QCoro::Task<QVariant> encodeAac(QVariant arguments);

    void toDesktop(const QString& channel, const MethodCall& call);

    DeviceStatsSources _statsSources;
    DesktopServices _desktop;
};

}  // namespace vellis
