#include "core/pipeline/shaping/FallbackTitle.h"

#include <QRegularExpression>
#include <QStringList>

namespace vellis {

namespace {

constexpr qsizetype kTitleWords = 8;
constexpr qsizetype kTitleLength = 60;

}  // namespace

QString fallbackTitle(const QList<NoteBlock>& blocks) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    for (const NoteBlock& block : blocks) {
        const QString line = block.text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
        if (line.isEmpty()) continue;
        QString title = line.split(whiteSpace, Qt::SkipEmptyParts).mid(0, kTitleWords).join(QLatin1Char(' '));
        if (title.size() > kTitleLength) title = title.left(kTitleLength).trimmed() + QStringLiteral("…");
        return title;
    }
    return newNoteTitle;
}

}  // namespace vellis
