#pragma once

#include <QString>
#include <QStringList>

namespace vellis {

// Splits a text longer than budget characters into chunks of at most budget characters,
// cutting between sentences and lines, and only cutting a sentence (at white space) or a word
// when it alone is too long. A text within the budget is one chunk; an empty text none.
QStringList chunkText(const QString& text, int budget);

}  // namespace vellis
