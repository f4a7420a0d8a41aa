#pragma once

#include "features/shell/update/UpdateNudgeController.h"

#include <memory>

namespace vellis::testing {

// An update nudge that never asks the release host: the app tests start the launch check after
// the first frame, and tests reach no outside address.
inline std::shared_ptr<UpdateNudgeController> quietUpdateNudge() {
    auto service = std::make_shared<UpdateService>(QUrl(QStringLiteral("http://127.0.0.1:9/")), 0);
    return std::make_shared<UpdateNudgeController>(
        std::move(service), std::make_shared<PreferencesStore>(),
        UpdateNudgeSeams{[]() -> QCoro::Task<bool> { co_return false; }, [](const UpdateResult&) {}});
}

}  // namespace vellis::testing
