#include "features/capture/cloud/ComposedTitle.h"

#include "core/pipeline/shaping/FallbackTitle.h"
#include "core/pipeline/shaping/SummaryParsing.h"

namespace vellis {

QString composeTitle(const QString& summaryTitle, const QString& parsedTitle) {
    if (!summaryTitle.isEmpty()) return conciseTitle(summaryTitle);
    if (!parsedTitle.isEmpty()) return conciseTitle(parsedTitle);
    return conciseTitle(newNoteTitle);
}

}  // namespace vellis
