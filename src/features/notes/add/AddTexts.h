#pragma once

#include <QString>

namespace vellis::addtexts {

inline const QString write = QStringLiteral("Write");
inline const QString writeSubtitle = QStringLiteral("Start from a blank page");
inline const QString record = QStringLiteral("Record");
inline const QString recordCloud = QStringLiteral("Capture audio, transcribe in the cloud");
inline const QString recordOnDevice = QStringLiteral("Capture audio, transcribed on-device");
inline const QString import = QStringLiteral("Import");
inline const QString importSubtitle = QStringLiteral("Audio, a text file, or a folder");
inline const QString newNotebook = QStringLiteral("New notebook");
inline const QString newNotebookSubtitle = QStringLiteral("A new shelf for your notes");
inline const QString newFolder = QStringLiteral("New folder");
inline const QString newFolderSubtitle = QStringLiteral("Group notes in this notebook");
inline const QString audioFile = QStringLiteral("Audio file");
inline const QString audioFileSubtitle = QStringLiteral("Transcribe an existing recording");
inline const QString videoFile = QStringLiteral("Video file");
inline const QString videoFileSubtitle = QStringLiteral("Transcribe a video’s audio");
inline const QString textFile = QStringLiteral("Text file");
inline const QString textFileSubtitle = QStringLiteral("A Markdown or text file");
inline const QString folder = QStringLiteral("Folder");
inline const QString folderSubtitle = QStringLiteral("Markdown files become a new notebook");

inline const QString addToNotebook = QStringLiteral("Add to notebook");
inline const QString defaultNotebook = QStringLiteral("Notes");
inline const QString allNotebooks = QStringLiteral("all");

inline const QString tooLargeTitle = QStringLiteral("Too large for cloud processing");
inline const QString tooLargeMessage = QStringLiteral(
    "This clip is over the 128 MB limit for cloud processing. Process it on this device instead?");
inline const QString processOnDevice = QStringLiteral("Process on device");

inline const QString audioFailed = QStringLiteral("Could not open that file.");
inline const QString videoFailed = QStringLiteral("Could not open that video.");
inline const QString textFailed = QStringLiteral("Could not import that file.");

inline const QString pickerFailed = QStringLiteral("Could not open the folder picker.");
inline const QString nothingToImport = QStringLiteral("No Markdown or text files found in that folder.");
inline const QString importFailed = QStringLiteral("Could not finish the import.");

// "Imported 1 note into “Name”." / "Imported 3 notes into “Name”."
inline QString imported(int count, const QString& notebookName) {
    return QStringLiteral("Imported %1 %2 into “%3”.")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("note") : QStringLiteral("notes"), notebookName);
}

// Appended to the folder import's outcome when files were left out for their names:
// " Skipped 1 file whose name could not be read." / " Skipped 2 files whose names could not be read."
inline QString withSkippedNames(const QString& outcome, int skipped) {
    if (skipped <= 0) return outcome;
    return outcome + (skipped == 1
                          ? QStringLiteral(" Skipped 1 file whose name could not be read.")
                          : QStringLiteral(" Skipped %1 files whose names could not be read.").arg(skipped));
}

}  // namespace vellis::addtexts
