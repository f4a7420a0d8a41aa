#include "features/settings/feedback/FeedbackSources.h"

#include "base/framework/EventLog.h"
#include "base/framework/PlatformName.h"

namespace vellis {

const Provider<FeedbackSources> feedbackSourcesProvider{
    "feedbackSources", [](Ref&) {
        auto sources = std::make_shared<FeedbackSources>();
        sources->readLog = [] { return EventLog::shared().readForSubmission(); };
        sources->platform = platformWithVersion;
        return sources;
    }};

}  // namespace vellis
