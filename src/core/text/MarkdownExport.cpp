#include "core/text/MarkdownExport.h"

namespace vellis {

QString exportMarkdown(const Note& note) {
    return QLatin1String("# ") + note.title + QLatin1String("\n\n") + note.markdown();
}

}  // namespace vellis
