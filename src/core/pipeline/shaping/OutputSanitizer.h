#pragma once

#include <QString>

namespace vellis {

// Repairs a language model's finished answer before it is parsed into blocks: literal "\n"
// sequences become line breaks, rule lines and blank lines around the text and trailing
// "end of document" lines go, and LaTeX notation becomes plain text with Unicode symbols.
// Never fails.
QString sanitizeGeneratedText(const QString& text);

}  // namespace vellis
