#include "core/pipeline/shaping/SummaryParsing.h"

#include "core/pipeline/shaping/OutputSanitizer.h"

#include <QRegularExpression>

namespace vellis {
namespace {

constexpr qsizetype kMaxTitleLength = 64;

QRegularExpression unicodePattern(
    const QString& pattern, QRegularExpression::PatternOptions extra = QRegularExpression::NoPatternOption) {
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption | extra);
}

QString firstNonBlankLine(const QString& text) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) return trimmed;
    }
    return text.trimmed();
}

}  // namespace

ShapedSummary parseSummary(const QString& answer) {
    // A cloud summary reaches this without passing the output sanitiser.
    const QString text = dropControlCharacters(answer);
    static const QRegularExpression bullet = unicodePattern(QStringLiteral(R"(^\s*([-*•]|[0-9]+[.)])\s+)"));
    ShapedSummary summary;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty()) continue;
        const QRegularExpressionMatch marker = bullet.match(line);
        if (marker.hasMatch()) {
            summary.points.append(line.mid(marker.capturedEnd()).trimmed());
        } else if (summary.title.isEmpty()) {
            summary.title = conciseTitle(line);
        }
    }
    return summary;
}

QString conciseTitle(const QString& text) {
    static const QRegularExpression headingMarks = unicodePattern(QStringLiteral(R"(^#+\s*)"));
    static const QRegularExpression titleLabel =
        unicodePattern(QStringLiteral(R"(^title\s*[:\-]\s*)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression firstSentence = unicodePattern(QStringLiteral(R"(^(.+?[.!?])(?:\s|\z))"));
    static const QRegularExpression sentenceEnd(QStringLiteral(R"([.!?]+\z)"));
    static const QRegularExpression whiteSpace = unicodePattern(QStringLiteral(R"(\s+)"));

    QString title = firstNonBlankLine(text);
    title.remove(headingMarks);
    title.remove(QLatin1Char('*'));
    title.remove(titleLabel);
    title = title.trimmed();
    if (title.size() <= kMaxTitleLength) return title;

    const QRegularExpressionMatch sentence = firstSentence.match(title);
    if (sentence.hasMatch() && sentence.capturedLength(1) <= kMaxTitleLength) {
        QString shortened = sentence.captured(1);
        shortened.remove(sentenceEnd);
        return shortened.trimmed();
    }

    const QStringList words = title.split(whiteSpace, Qt::SkipEmptyParts);
    QString shortened = words.value(0);
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (shortened.size() + 1 + words[i].size() > kMaxTitleLength) break;
        shortened += QLatin1Char(' ') + words[i];
    }
    return shortened + QStringLiteral("…");
}

}  // namespace vellis
