#pragma once

#include <QString>

namespace vellis {

// The title of a note shaped anew: the summary's title, else the title parsed from the body,
// else "New note", shortened by conciseTitle.
QString composeTitle(const QString& summaryTitle, const QString& parsedTitle);

}  // namespace vellis
