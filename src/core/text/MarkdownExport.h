#pragma once

#include "core/data/model/Note.h"

#include <QString>

namespace vellis {

// The Markdown file text of one full note: its title as a top heading, then its body.
QString exportMarkdown(const Note& note);

}  // namespace vellis
