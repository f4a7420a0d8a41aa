#pragma once

#include <QString>

namespace vellis {

// Repairs a language model's finished answer before it is parsed into blocks: literal "\n"
// sequences become line breaks, rule lines and blank lines around the text and trailing
// "end of document" lines go, and LaTeX notation becomes plain text with Unicode symbols.
// Control characters are dropped first (dropControlCharacters). Never fails.
QString sanitizeGeneratedText(const QString& text);

// Drops what a model emits that is no text: the C0 and C1 control characters and DEL, except tab
// and line feed, and U+FFFD, which stands for bytes the runtime could not decode. Left in, they
// end up in stored titles, bodies and exported files.
QString dropControlCharacters(const QString& text);

}  // namespace vellis
