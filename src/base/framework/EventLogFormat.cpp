#include "base/framework/EventLogFormat.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

namespace vellis::eventlog {
namespace {

// Cuts to at most `length` UTF-16 units, never leaving half of a surrogate pair behind.
QString cutAt(QString text, int length) {
    if (text.size() <= length) return text;
    if (length > 0 && text.at(length - 1).isHighSurrogate()) --length;
    text.truncate(length);
    return text;
}

QString flattenLineBreaks(const QString& text) {
    QString flat;
    flat.reserve(text.size());
    bool inBreak = false;
    for (const QChar c : text) {
        const bool isBreak = c == u'\r' || c == u'\n';
        if (isBreak && !inBreak) flat += u' ';
        if (!isBreak) flat += c;
        inBreak = isBreak;
    }
    return flat;
}

}  // namespace

QString timestamp(qint64 microsecondsSinceEpoch) {
    qint64 seconds = microsecondsSinceEpoch / 1'000'000;
    qint64 micros = microsecondsSinceEpoch % 1'000'000;
    if (micros < 0) {
        micros += 1'000'000;
        --seconds;
    }
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           u'.' + QString::number(micros).rightJustified(6, u'0') + u'Z';
}

QString line(qint64 microsecondsSinceEpoch, const QString& event, const QString& detail) {
    QString text = timestamp(microsecondsSinceEpoch) + u' ' + event;
    if (!detail.isEmpty()) text += u' ' + flattenLineBreaks(detail);
    return cutAt(std::move(text), maxLineLength);
}

QString errorDetail(const QString& typeName, const QString& message, const QString& stackTrace) {
    const qsizetype lineEnd = message.indexOf(u'\n');
    QString detail = typeName + QStringLiteral(": ") +
                     cutAt(lineEnd < 0 ? message : message.left(lineEnd), maxErrorMessageLength);
    QStringList frames;
    for (const QString& frame : stackTrace.split(u'\n')) {
        const QString trimmed = frame.trimmed();
        if (trimmed.isEmpty()) continue;
        frames << trimmed;
        if (frames.size() == maxStackLines) break;
    }
    if (!frames.isEmpty()) detail += QStringLiteral(" | ") + frames.join(QStringLiteral("; "));
    return detail;
}

bool isStartLine(const QString& line) {
    static const QRegularExpression pattern(QStringLiteral("^\\S+ app\\.start(\\s|\\z)"));
    return pattern.match(line).hasMatch();
}

}  // namespace vellis::eventlog
