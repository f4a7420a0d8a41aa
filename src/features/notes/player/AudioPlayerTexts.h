#pragma once

#include <QString>

namespace vellis::playertexts {

inline const QString untitledRecording = QStringLiteral("Recording");
inline const QString nowPlayingAlbum = QStringLiteral("Vellis");
inline const QString playFailedEvent = QStringLiteral("audio.play-failed");
// U+2212 minus signs.
inline const QString miniBack30 = QStringLiteral("\u221230");
inline const QString back60 = QStringLiteral("\u22121m");
inline const QString back30 = QStringLiteral("\u221230s");
inline const QString forward30 = QStringLiteral("+30s");
inline const QString forward60 = QStringLiteral("+1m");
inline const QString timeSeparator = QStringLiteral(" / ");

}  // namespace vellis::playertexts
