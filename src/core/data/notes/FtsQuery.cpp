#include "core/data/notes/FtsQuery.h"

#include <QRegularExpression>
#include <QStringList>

namespace vellis {

std::optional<QString> ftsMatchExpression(const QString& query) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    // FTS5 reads its query as C text, so a NUL would end a phrase early and leave the rest of what
    // was typed to be read as syntax. It separates pieces like a blank, as it separates words in
    // indexed text.
    const QStringList pieces =
        QString(query).replace(QChar(0), QLatin1Char(' ')).trimmed().split(whitespace, Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return std::nullopt;

    QStringList phrases;
    for (QString piece : pieces) {
        phrases << QLatin1Char('"') + piece.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                       QStringLiteral("\"*");
    }
    return phrases.join(QLatin1Char(' '));
}

}  // namespace vellis
