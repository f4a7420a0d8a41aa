#pragma once

#include "ui/theme/TextStyle.h"

namespace vellis {

// The nine text styles; one value serves both brightnesses.
struct VellisType {
    TextStyle display;
    TextStyle title;
    TextStyle heading;
    TextStyle body;
    TextStyle bodySmall;
    TextStyle ui;
    TextStyle uiStrong;
    TextStyle label;
    TextStyle mono;

    static const VellisType& standard();

    VellisType lerp(const VellisType& other, double t) const;

    bool operator==(const VellisType& other) const = default;
};

}  // namespace vellis
