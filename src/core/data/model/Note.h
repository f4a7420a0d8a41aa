#pragma once

#include "core/data/model/AltGeneration.h"
#include "core/data/model/CaptureStats.h"
#include "core/data/model/NoteBlock.h"
#include "core/data/model/NoteStyle.h"

#include <QList>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace vellis {

// One note. List reads leave blocks and summary empty and the transcript, statistics and alternate
// generation absent; only the single-note read fills them.
struct Note {
    QString id;
    QString notebookId;
    std::optional<QString> folderId;  // absent at the top level of the notebook
    QString title;
    QString preview;
    QStringList summary;
    QList<NoteBlock> blocks;
    NoteStyle style = NoteStyle::outline;
    std::optional<QString> rawTranscript;
    std::optional<CaptureStats> captureStats;
    std::optional<AltGeneration> altGeneration;
    std::optional<QString> audioPath;
    std::optional<qint64> audioDurationMs;
    std::optional<QString> audioBackupId;
    std::optional<qint64> audioBackupBytes;
    bool pending = false;
    bool pinned = false;
    double position = 0.0;
    std::optional<qint64> deletedAt;  // ms since the Unix epoch; absent unless in the trash
    QString listTime;                 // display texts computed from the creation time at load
    QString dateLabel;

    bool operator==(const Note&) const = default;

    // The body as Markdown, without the title.
    QString markdown() const;
    static QString markdown(const QList<NoteBlock>& blocks);
};

}  // namespace vellis
