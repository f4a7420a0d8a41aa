#pragma once

#include "router/Destination.h"

#include <QtGlobal>

namespace vellis {

// One page on a navigator. The root navigator's page for the shell has no screen of its own: it
// shows the shell navigator's pages.
struct RoutePage {
    // The key of the shell's page; every other page gets a key of its own.
    static constexpr quint64 shellKey = 0;

    Destination destination;
    // Identifies the widget built for this page: a page that stays keeps its widget and its state.
    quint64 key = shellKey;

    bool isShell() const { return destination.screen.isNull(); }
};

}  // namespace vellis
