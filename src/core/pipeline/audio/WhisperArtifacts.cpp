#include "core/pipeline/audio/WhisperArtifacts.h"

#include <QRegularExpression>

namespace vellis {

QString stripWhisperArtifacts(const QString& text) {
    static const QRegularExpression tag(QStringLiteral("\\[\\s*[A-Za-z_][A-Za-z _]*\\s*\\]"));
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString cleaned = text;
    cleaned.replace(tag, QStringLiteral(" "));
    cleaned.replace(whitespace, QStringLiteral(" "));
    return cleaned.trimmed();
}

}  // namespace vellis
