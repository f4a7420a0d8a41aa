/*
 * Maps one named stream event to the matching callback. The data is parsed as JSON, the name picks
 * the branch, and the field helpers supply defaults for absent or null values while throwing for
 * wrong types. The boolean result goes back to the stream reader and decides whether it reads on;
 * exceptions travel the same way and end the run.
 */
#include "core/sync/cloud/ZovEvents.h"

#include "core/sync/SyncApiException.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace vellis {
namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void wrongType(const char* event, const char* field) {
    throw SyncApiTypeError(
        QStringLiteral("The field \"%1\" of a \"%2\" event has the wrong type.").arg(field, event));
}

// Treats null like an absent field, so the helpers below need a single test for both. The pointer
// refers into data.
const Json* present(const Json& data, const char* field) {
    const auto found = data.find(field);
    if (found == data.end() || found->is_null()) return nullptr;
    return &*found;
}

QString textField(const Json& data, const char* event, const char* field, const QString& fallback = {}) {
    const Json* value = present(data, field);
    if (!value) return fallback;
    if (!value->is_string()) wrongType(event, field);
    return QString::fromStdString(value->get<std::string>());
}

// An absent field reads as 0, but a value outside the range of int is refused, not clamped: both
// 3000000000 and 1.5 reach wrongType() at the end.
int intField(const Json& data, const char* event, const char* field) {
    const Json* value = present(data, field);
    if (!value) return 0;
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number <= std::uint64_t(std::numeric_limits<int>::max())) return int(number);
    } else if (value->is_number_integer()) {
        const auto number = value->get<std::int64_t>();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return int(number);
    }
    wrongType(event, field);
}

CloudProcessingResult resultOf(const Json& data) {
    CloudProcessingResult result;
    result.altMarkdown = textField(data, "done", "altMarkdown");
    result.altStyle = textField(data, "done", "altStyle", QStringLiteral("prose"));
    // Any object is copied whole without looking inside; an absent or null field leaves stats
    // without a value.
    if (const Json* stats = present(data, "stats")) {
        if (!stats->is_object()) wrongType("done", "stats");
        result.stats = *stats;
    }
    result.summary = textField(data, "done", "summary");
    return result;
}

}  // namespace

bool dispatchZovEvent(const ServerSentEventReader::Event& event, const ZovEventHandlers& handlers) {
    const std::string bytes = event.data.toStdString();
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so fails the next test. Reading then continues with the next event.
    const Json data = Json::parse(bytes, nullptr, false);
    if (!data.is_object()) return false;

    // An event nobody listens for is dropped unread, even when its fields have the wrong type.
    const QString& name = event.name;
    if (name == QLatin1String("transcript")) {
        if (handlers.onTranscript) handlers.onTranscript(textField(data, "transcript", "text"));
    } else if (name == QLatin1String("transcript.chunk")) {
        if (handlers.onTranscriptChunk) {
            // Both numbers are read before the callback is called, so a bad field throws without a
            // partial report.
            const int index = intField(data, "transcript.chunk", "index");
            const int total = intField(data, "transcript.chunk", "total");
            handlers.onTranscriptChunk(index, total, textField(data, "transcript.chunk", "text"));
        }
    } else if (name == QLatin1String("token")) {
        if (handlers.onToken) handlers.onToken(textField(data, "token", "text"));
    } else if (name == QLatin1String("status")) {
        if (handlers.onStatus) handlers.onStatus(textField(data, "status", "stage"));
    } else if (name == QLatin1String("error")) {
        // Needs no listener: the exception leaves through the reader's feed() and ends the run.
        // The fallback text serves when the service names no reason.
        throw SyncApiException(502, textField(data, "error", "error", QStringLiteral("processing failed")));
    } else if (name == QLatin1String("done")) {
        // The fields are read before the listener is looked for, so a wrong type fails here in
        // either case.
        const CloudProcessingResult result = resultOf(data);
        if (handlers.onDone) handlers.onDone(result);
        // Ends reading even when onDone is empty.
        return true;
    }
    return false;
}

}  // namespace vellis
