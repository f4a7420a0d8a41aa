#pragma once

#include "base/framework/Provider.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace vellis {

// What a feedback report carries besides the person's words: the recent diagnostic log and the
// platform with its version. Tests replace them.
struct FeedbackSources {
    // The tail of the event log; nothing when the log is off or empty.
    std::function<QCoro::Task<std::optional<QString>>()> readLog;
    std::function<std::optional<QString>()> platform;
};

extern const Provider<FeedbackSources> feedbackSourcesProvider;

}  // namespace vellis
