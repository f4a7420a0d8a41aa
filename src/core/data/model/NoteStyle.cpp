#include "core/data/model/NoteStyle.h"

namespace vellis {

QString noteStyleName(NoteStyle style) {
    return style == NoteStyle::prose ? QStringLiteral("prose") : QStringLiteral("outline");
}

NoteStyle noteStyleFromName(const QString& name) {
    return name == QLatin1String("prose") ? NoteStyle::prose : NoteStyle::outline;
}

}  // namespace vellis
