#include "models/SpeechSample.h"

#include "core/pipeline/audio/WavFile.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace vellis::testing {

QByteArray speechSamplePcm() {
    // The file carries more chunks than the program's plain header: walk them to "data".
    QFile sample(QStringLiteral(VELLIS_SPEECH_SAMPLE_WAV));
    if (!sample.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot read " << VELLIS_SPEECH_SAMPLE_WAV;
    const QByteArray file = sample.readAll();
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
    QFile file(path);
    const QByteArray wav = pcm16ToWav(speechSamplePcm());
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

}  // namespace vellis::testing
