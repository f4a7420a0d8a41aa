#pragma once

#include "core/framework/PreferencesStore.h"
#include "core/framework/StateHolder.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace vellis {

// The factor every text in the window is scaled by, 0.85 to 1.4, persisted under "text_scale".
// Like the theme mode it is read before the first frame; built without a value it starts at 1.0
// and loads the stored one, unless set() came first.
class TextScaleController : public StateHolder<double> {
public:
    static constexpr const char* key = "text_scale";
    static constexpr double minimum = 0.85;
    static constexpr double maximum = 1.4;
    static constexpr double fallback = 1.0;

    explicit TextScaleController(std::shared_ptr<PreferencesStore> store,
                                 std::optional<double> initial = std::nullopt);

    // The stored scale clamped to the range; 1.0 when absent or not a number.
    static QCoro::Task<double> readStored(PreferencesStore& store);
    static double clamp(double scale);

    void set(double scale);

private:
    static QCoro::Task<> load(QPointer<TextScaleController> self, std::shared_ptr<PreferencesStore> store);

    std::shared_ptr<PreferencesStore> _store;
    bool _userSet = false;
};

}  // namespace vellis
