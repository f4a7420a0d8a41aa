#pragma once

#include <QString>

namespace vellis::apptexts {

inline const QString title = QStringLiteral("Vellis");
inline const QString localNotesMovedToTrash = QStringLiteral("Local notes moved to the Trash.");

inline const QString menuApp = QStringLiteral("Vellis");
inline const QString menuAbout = QStringLiteral("About Vellis");
inline const QString menuSettings = QStringLiteral("Settings…");
inline const QString menuQuit = QStringLiteral("Quit Vellis");
inline const QString menuFile = QStringLiteral("File");
inline const QString menuNewNote = QStringLiteral("New Note");
inline const QString menuEdit = QStringLiteral("Edit");
inline const QString menuFind = QStringLiteral("Find…");
inline const QString menuView = QStringLiteral("View");
inline const QString menuToggleFullScreen = QStringLiteral("Toggle Full Screen");
inline const QString menuWindow = QStringLiteral("Window");
inline const QString menuMinimize = QStringLiteral("Minimize");
inline const QString menuZoom = QStringLiteral("Zoom");

// Asked before quitting while a capture is still at work.
inline const QString quitWhileRecordingTitle = QStringLiteral("Quit while recording?");
inline const QString quitWhileRecordingMessage =
    QStringLiteral("Vellis is still recording. Quitting now stops the recording before its note is created.");
inline const QString quitWhileProcessingTitle = QStringLiteral("Quit while a note is being created?");
inline const QString quitWhileProcessingMessage =
    QStringLiteral("Vellis is still creating a note. Quitting now stops it before the note is finished.");
inline const QString quitConfirm = QStringLiteral("Quit");

// On stderr, when a launch finds Vellis already running on the same data folder.
inline const QString instanceNotAnswering = QStringLiteral(
    "Vellis is already running on this data folder but does not answer. Close it, then start Vellis again.");
inline const QString instanceLockFailed =
    QStringLiteral("Vellis cannot lock its data folder (%1) and does not start.");

}  // namespace vellis::apptexts
