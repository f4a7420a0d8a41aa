#pragma once

#include "core/sync/cloud/CloudProcessingResult.h"
#include "core/sync/cloud/ServerSentEventReader.h"

#include <QString>

#include <functional>

namespace vellis {

// What a cloud run does with the events of its stream. A callback left empty drops its events.
struct ZovEventHandlers {
    std::function<void(const CloudProcessingResult&)> onDone;
    std::function<void(const QString&)> onStatus;
    std::function<void(const QString&)> onTranscript;
    std::function<void(int, int, const QString&)> onTranscriptChunk;
    std::function<void(const QString&)> onToken;
};

// Acts on one event; answers true for "done", after which nothing more is read. Data that is not
// a JSON object, and names the service may add later, are ignored. An "error" event fails with
// SyncApiException 502; a field of the wrong type with SyncApiTypeError.
bool dispatchZovEvent(const ServerSentEventReader::Event& event, const ZovEventHandlers& handlers);

}  // namespace vellis
