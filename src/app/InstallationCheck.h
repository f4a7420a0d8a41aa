#pragma once

#include <QStringList>

#include <optional>

namespace vellis {

// `vellis --check-installation`: reports where the program found its fonts, which face each text
// style resolves to, and the artwork it carries, then ends without opening the data folder, the
// database or the keychain. Packagers and the install test use it to see that an installed copy
// shows its own fonts and icon rather than the system's fallbacks.
//
// Returns the exit status when the arguments ask for the check (0 when every style resolves to
// its own face and the artwork is present, 1 otherwise), or nothing for an ordinary launch.
std::optional<int> runInstallationCheckIfAsked(const QStringList& arguments);

}  // namespace vellis
