#pragma once

#include <QString>

namespace vellis {

// The masked fields' toggle: an open eye while the text is hidden, a crossed eye while shown.
// Drawn like the kit's line icons.
const QString& openEyeIcon();
const QString& crossedEyeIcon();

}  // namespace vellis
