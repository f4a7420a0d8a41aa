#pragma once

#include <QString>

namespace vellis {

// Longest name part, in UTF-8 bytes, an exported file or folder gets before its " (n)" and ".md":
// well inside the 255-byte limit of common file systems, so a long title never fails an export.
inline constexpr int kMaxExportNameBytes = 120;

// Whether a character may not stand in an exported file or folder name: a path separator, a
// character some desktop system reserves, or a control character (DEL included). Names are
// cleaned by this rule and export paths checked by it, so a cleaned name always passes the check.
bool isForbiddenInExportName(QChar c);

// A name usable as a file or folder name on every desktop system: no separators or reserved
// characters, no "." or "..", no trailing dots or blanks, no reserved device name. Gives the
// fallback when nothing usable is left.
QString sanitizeExportName(const QString& name, const QString& fallback);

// The form under which a file system that ignores letter case and Unicode normalisation stores a
// name: two names with the same key are one file there. NFC, then case-folded.
QString exportNameKey(const QString& name);

}  // namespace vellis
