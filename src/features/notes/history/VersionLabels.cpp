#include "features/notes/history/VersionLabels.h"

#include "features/notes/history/HistoryTexts.h"

namespace vellis {

namespace {

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool isMark(QChar c) {
    switch (c.unicode()) {
        case u'*':
        case u'#':
        case u'>':
        case u'_':
        case u'`':
        case u'-':
            return true;
        default:
            return false;
    }
}

}  // namespace

QString versionClockTime(const QTime& time) {
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString versionStamp(qint64 createdAtMs, const QDateTime& now, const QTimeZone& zone) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(createdAtMs, zone);
    const qint64 days = at.date().daysTo(now.toTimeZone(zone).date());
    const QString time = versionClockTime(at.time());
    if (days == 0) return QString::fromUtf8(historytexts::today) + time;
    if (days == 1) return QString::fromUtf8(historytexts::yesterday) + time;
    return QStringLiteral("%1 %2, %3")
        .arg(QLatin1String(kMonths[at.date().month() - 1]))
        .arg(at.date().day())
        .arg(time);
}

QString versionPreview(const NoteVersion& version) {
    for (const NoteBlock& block : version.blocks) {
        QString text = block.text;
        text.removeIf(isMark);
        text = text.trimmed();
        if (text.isEmpty()) continue;
        if (text.size() <= kVersionPreviewLength) return text;
        qsizetype cut = kVersionPreviewLength;
        if (text.at(cut - 1).isHighSurrogate()) --cut;
        return text.first(cut) + QString::fromUtf8(historytexts::ellipsis);
    }
    if (!version.summary.isEmpty()) return version.summary.first();
    return QString::fromUtf8(historytexts::empty);
}

}  // namespace vellis
