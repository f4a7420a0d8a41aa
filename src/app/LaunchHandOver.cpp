#include "app/LaunchHandOver.h"

#include "app/AppTexts.h"

#include <cstdio>

namespace vellis {

QString launchLocation(const QStringList& arguments) {
    return arguments.value(1);
}

std::optional<int> handOverToRunningInstance(SingleInstance& instance, const QString& location,
                                             int answerMs) {
    switch (instance.claim(location, answerMs)) {
        case SingleInstance::Claim::first:
            return std::nullopt;
        case SingleInstance::Claim::handedOver:
            return 0;
        case SingleInstance::Claim::unanswered:
            std::fprintf(stderr, "%s\n", qUtf8Printable(apptexts::instanceNotAnswering));
            return 1;
        case SingleInstance::Claim::unavailable:
            std::fprintf(stderr, "%s\n",
                         qUtf8Printable(apptexts::instanceLockFailed.arg(instance.lockProblem())));
            return 1;
    }
    return 1;
}

}  // namespace vellis
