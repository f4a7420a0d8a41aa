#include "core/data/model/NoteBlock.h"

#include <QRegularExpression>

namespace vellis {

CodeParts NoteBlock::splitCode(const QString& text) {
    const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'));
    if (lineBreak < 0) return {text, QString()};
    return {text.mid(lineBreak + 1), text.left(lineBreak).trimmed()};
}

QString NoteBlock::joinCode(const QString& language, const QString& code) {
    return language + QLatin1Char('\n') + code;
}

std::optional<TaskItem> NoteBlock::asTask(const QString& text) {
    // [^\n] rather than '.', so a task text never spans lines whatever PCRE takes for a newline.
    static const QRegularExpression pattern(QStringLiteral("^\\[([ xX])\\]\\s?([^\\n]*)\\z"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return TaskItem{match.captured(1) != QLatin1String(" "), match.captured(2)};
}

QString NoteBlock::setTaskChecked(const QString& text, bool checked) {
    const std::optional<TaskItem> task = asTask(text);
    const QString body = task ? task->text : text;
    return (checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + body;
}

}  // namespace vellis
