#pragma once

#include <QByteArray>
#include <QString>

namespace vellis::testing {

// The 16-bit mono 16 kHz samples of a short recording of real speech (about 11 s), from the
// sources of the speech-recognition library.
QByteArray speechSamplePcm();

// The same recording as a WAV file of the program's own format, written at path.
QString writeSpeechSampleWav(const QString& path);

}  // namespace vellis::testing
