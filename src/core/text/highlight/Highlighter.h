#pragma once

#include "base/framework/VellisError.h"
#include "core/text/highlight/HighlightNode.h"

namespace vellis {

// A language identifier the highlighter does not know.
VELLIS_DECLARE_ERROR(UnknownLanguage, VellisError);

// Parses code as one language. Implementations keep no mutable state, so that large blocks can
// be parsed on a worker thread.
class Highlighter {
public:
    virtual ~Highlighter() = default;
    // Throws UnknownLanguage for an identifier it does not know.
    virtual HighlightResult parse(const QString& code, const QString& languageId) const = 0;
};

}  // namespace vellis
