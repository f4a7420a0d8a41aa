#include "models/SpeechSample.h"

#include "TestSupport.h"
#include "core/pipeline/audio/WavFile.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace vellis::testing {

QByteArray speechSamplePcm() {
    // The file carries more chunks than the program's plain header: walk them to "data".
    const QByteArray file = readFileBytes(QStringLiteral(VELLIS_SPEECH_SAMPLE_WAV));
    qsizetype offset = 12;
    while (offset + 8 <= file.size()) {
        const QByteArray id = file.mid(offset, 4);
        const auto length = qFromLittleEndian<quint32>(file.constData() + offset + 4);
        if (id == "data") return file.mid(offset + 8, qsizetype(length));
        offset += 8 + qsizetype(length) + (length % 2);
    }
    ADD_FAILURE() << "no speech samples in " << VELLIS_SPEECH_SAMPLE_WAV;
    return {};
}

QString writeSpeechSampleWav(const QString& path) {
    writeFileBytes(path, pcm16ToWav(speechSamplePcm()));
    return path;
}

}  // namespace vellis::testing
