#pragma once

#include <QString>

namespace vellis {

// The application's folders. None of these functions creates its folder: whoever writes into a
// folder creates it first.

// The per-application support folder: the note database, kept and pending recordings and the
// event log live under it.
QString appDataDir();
// The per-application library folder (speech-model files).
QString libraryDir();
// The system's temporary folder (recording segments, decoded imports, encrypted transfers).
QString temporaryDir();
// The per-application cache folder.
QString cacheDir();

}  // namespace vellis
