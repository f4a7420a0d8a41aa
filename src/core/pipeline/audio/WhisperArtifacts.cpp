#include "core/pipeline/audio/WhisperArtifacts.h"

#include <QRegularExpression>

namespace vellis {

QString stripWhisperArtifacts(const QString& text) {
    // White space inside a tag is any Unicode space, as in the collapse below; the letters stay ASCII.
    static const QRegularExpression tag(QStringLiteral("\\[\\s*[A-Za-z_][A-Za-z _]*\\s*\\]"),
                                        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString cleaned = text;
    cleaned.replace(tag, QStringLiteral(" "));
    cleaned.replace(whitespace, QStringLiteral(" "));
    return cleaned.trimmed();
}

}  // namespace vellis
