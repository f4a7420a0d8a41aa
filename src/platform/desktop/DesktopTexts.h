#pragma once

#include <QString>

namespace vellis::desktoptexts {

// What the desktop shows for the program outside its window.
inline const QString applicationName = QStringLiteral("Vellis");
inline const QString sleepReason = QStringLiteral("Creating your note");
inline const QString screenReason = QStringLiteral("Keeping the screen on while Vellis works");
inline const QString recordingReason = QStringLiteral("Recording a note");

// The recording indicator.
inline const QString indicatorRecording = QStringLiteral("Recording");
inline const QString indicatorPaused = QStringLiteral("Paused");
inline const QString indicatorOpen = QStringLiteral("Open Vellis");
inline const QString indicatorPause = QStringLiteral("Pause");
inline const QString indicatorResume = QStringLiteral("Resume");
inline const QString indicatorStop = QStringLiteral("Stop recording");

}  // namespace vellis::desktoptexts
