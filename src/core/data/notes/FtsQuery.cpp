#include "core/data/notes/FtsQuery.h"

#include <QRegularExpression>
#include <QStringList>

namespace vellis {

std::optional<QString> ftsMatchExpression(const QString& query) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    const QStringList pieces = query.trimmed().split(whitespace, Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return std::nullopt;

    QStringList phrases;
    for (QString piece : pieces) {
        phrases << QLatin1Char('"') + piece.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                       QStringLiteral("\"*");
    }
    return phrases.join(QLatin1Char(' '));
}

}  // namespace vellis
