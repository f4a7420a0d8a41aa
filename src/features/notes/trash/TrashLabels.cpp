#include "features/notes/trash/TrashLabels.h"

#include "features/notes/trash/TrashTexts.h"

namespace vellis {

namespace {

constexpr qint64 kMinuteMs = 60'000;
constexpr qint64 kHourMs = 60 * kMinuteMs;
constexpr qint64 kDayMs = 24 * kHourMs;

}  // namespace

QString trashAge(std::optional<qint64> trashedAtMs, qint64 nowMs) {
    if (!trashedAtMs) return {};
    const qint64 elapsed = qMax<qint64>(0, nowMs - *trashedAtMs);
    if (elapsed >= kDayMs) return QStringLiteral("%1d ago").arg(elapsed / kDayMs);
    if (elapsed >= kHourMs) return QStringLiteral("%1h ago").arg(elapsed / kHourMs);
    if (elapsed < kMinuteMs) return QString::fromUtf8(trashtexts::justNow);
    return QStringLiteral("%1m ago").arg(elapsed / kMinuteMs);
}

QString trashNoteCount(int count) {
    return count == 1 ? QStringLiteral("1 note") : QStringLiteral("%1 notes").arg(count);
}

TrashDeleteQuestion trashDeleteQuestion(TrashItemKind kind, const QString& name, int noteCount) {
    const QString title = QStringLiteral("Delete \"%1\" forever?").arg(name);
    switch (kind) {
        case TrashItemKind::note:
            return {title, QString::fromUtf8(trashtexts::noteGone)};
        case TrashItemKind::folder:
            return {title, QString::fromUtf8(trashtexts::folderGone)};
        case TrashItemKind::notebook:
            break;
    }
    if (noteCount <= 0) return {title, QString::fromUtf8(trashtexts::emptyNotebookGone)};
    return {title,
            QStringLiteral("This permanently removes the notebook and all %1 inside it. This cannot be "
                           "undone.")
                .arg(trashNoteCount(noteCount))};
}

}  // namespace vellis
