#pragma once

#include <QString>

namespace vellis::desktoptexts {

// What the desktop shows for the program outside its window.
inline const QString applicationName = QStringLiteral("Vellis");
inline const QString sleepReason = QStringLiteral("Creating your note");
inline const QString screenReason = QStringLiteral("Keeping the screen on while Vellis works");
inline const QString recordingReason = QStringLiteral("Recording a note");

}  // namespace vellis::desktoptexts
