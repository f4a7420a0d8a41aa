#pragma once

#include "core/data/model/MergeStrategy.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace vellis {

// The first-sync merge question on the window of `context`: not dismissible, auto-merge chosen
// at first, answered with "Confirm". Nothing when there is no window or the window goes away.
QCoro::Task<std::optional<MergeStrategy>> showMergeChoiceDialog(QWidget* context);

// The entry the root view asks through; tests put a scripted one in its place.
class MergeChoiceDialog {
public:
    static constexpr int kMaxWidth = 460;

    virtual ~MergeChoiceDialog() = default;
    virtual QCoro::Task<std::optional<MergeStrategy>> ask(QWidget* context) {
        return showMergeChoiceDialog(context);
    }
};

}  // namespace vellis
