#pragma once

#include <QString>

#include <optional>

namespace vellis {

// unsupported is never produced here; the About page has a text for it.
enum class UpdateState { available, upToDate, failed, unsupported };

struct UpdateResult {
    UpdateState state = UpdateState::failed;
    std::optional<QString> version;
    std::optional<QString> url;
    std::optional<QString> msixUrl;
    std::optional<qint64> build;

    static UpdateResult failed() { return {}; }
    bool operator==(const UpdateResult&) const = default;
};

// What the rail, the library's settings button and the About page show. showHint: the offered
// build was announced on an earlier launch, so only the pip shows.
struct UpdateNudgeState {
    std::optional<UpdateResult> result;
    bool showHint = false;

    bool operator==(const UpdateNudgeState&) const = default;
};

}  // namespace vellis
