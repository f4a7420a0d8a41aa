#pragma once

#include "base/framework/StateHolder.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vellis {

struct ManualEditState {
    bool active = false;
    QStringList ids;               // the working order
    std::optional<QString> scope;  // which level is being reordered

    bool operator==(const ManualEditState&) const = default;
};

// The working order of one manual reordering; never stored. Outside a reordering, reseed and
// reorder do nothing.
class ManualEditController : public StateHolder<ManualEditState> {
public:
    ManualEditController() = default;

    void begin(QStringList ids, std::optional<QString> scope);
    void reseed(QStringList ids);
    // Moves the id at `from` so that it ends up at `to` of the resulting list, as a drag list
    // reports it. Positions outside the list are ignored.
    void reorder(int from, int to);
    void end();
};

}  // namespace vellis
