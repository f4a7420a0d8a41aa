#pragma once

#include "platform/channels/ChannelHost.h"
#include "platform/channels/ChannelMessenger.h"

#include <memory>

namespace vellis::testing {

// Puts `host` on the other side of the channels for as long as this lives; the host before it
// comes back afterwards. Either way the incoming handlers start afresh.
class ScopedChannelHost {
public:
    explicit ScopedChannelHost(std::shared_ptr<ChannelHost> host) : _previous(ChannelMessenger::host()) {
        ChannelMessenger::installHost(std::move(host));
    }
    ~ScopedChannelHost() { ChannelMessenger::installHost(_previous); }
    ScopedChannelHost(const ScopedChannelHost&) = delete;
    ScopedChannelHost& operator=(const ScopedChannelHost&) = delete;

private:
    std::shared_ptr<ChannelHost> _previous;
};

}  // namespace vellis::testing
