#include "features/settings/feedback/FeedbackSources.h"

#include "core/framework/EventLog.h"
#include "core/framework/PlatformName.h"

namespace vellis {

const Provider<FeedbackSources> feedbackSourcesProvider{
    "feedbackSources", [](Ref&) {
        auto sources = std::make_shared<FeedbackSources>();
        sources->readLog = [] { return EventLog::shared().readForSubmission(); };
        sources->platform = platformWithVersion;
        return sources;
    }};

}  // namespace vellis
