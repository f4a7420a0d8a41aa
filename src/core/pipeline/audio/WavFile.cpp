#include "core/pipeline/audio/WavFile.h"

#include "base/framework/RunOnWorker.h"
#include "platform/audio/AudioFormat.h"

#include <QFile>
#include <QtEndian>

namespace vellis {

namespace {

constexpr qint64 kCopyBlockBytes = 256 * 1024;
constexpr qint64 kSampleCopyBlockBytes = 65'536;

quint32 u32At(const QByteArray& bytes, qsizetype offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 u16At(const QByteArray& bytes, qsizetype offset) {
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason = {}) {
    throw WavFileError(reason.isEmpty() ? QStringLiteral("%1: %2").arg(what, path)
                                        : QStringLiteral("%1: %2 (%3)").arg(what, path, reason));
}

}  // namespace

QByteArray pcm16ToWav(QByteArrayView pcm) {
    if (pcm.size() > kMaximumWavDataBytes) fail(QStringLiteral("Audio too long for a WAV file"), QString());
    QByteArray wav = wavHeader(quint32(pcm.size()));
    wav.append(pcm);
    return wav;
}

void writePcmFileAsWav(const QString& pcmPath, const QString& wavPath) {
    QFile pcm(pcmPath);
    if (!pcm.open(QIODevice::ReadOnly)) fail(QStringLiteral("Cannot read audio"), pcmPath, pcm.errorString());
    const qint64 dataBytes = pcm.size();
    if (dataBytes > kMaximumWavDataBytes) fail(QStringLiteral("Audio too long for a WAV file"), pcmPath);
    QFile wav(wavPath);
    if (!wav.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("Cannot write audio"), wavPath, wav.errorString());
    }
    // QFile closes on scope exit, so the WAV file is closed on every failure below too.
    if (wav.write(wavHeader(quint32(dataBytes))) != kWavHeaderBytes) {
        fail(QStringLiteral("Cannot write audio"), wavPath, wav.errorString());
    }
    qint64 copied = 0;
    QByteArray block;
    while (copied < dataBytes) {
        block = pcm.read(std::min(kCopyBlockBytes, dataBytes - copied));
        if (block.isEmpty()) fail(QStringLiteral("Cannot read audio"), pcmPath, pcm.errorString());
        if (wav.write(block) != block.size())
            fail(QStringLiteral("Cannot write audio"), wavPath, wav.errorString());
        copied += block.size();
    }
    if (!wav.flush()) fail(QStringLiteral("Cannot write audio"), wavPath, wav.errorString());
    wav.close();
    if (wav.error() != QFileDevice::NoError)
        fail(QStringLiteral("Cannot write audio"), wavPath, wav.errorString());
}

QCoro::Task<> pcmFileToWav(const QString& pcmPath, const QString& wavPath) {
    // The job holds copies of the paths, so callers may pass temporaries.
    return runOnWorker([pcm = pcmPath, wav = wavPath] { writePcmFileAsWav(pcm, wav); });
}

QByteArray readWavPcm(const QString& wavPath) {
    QFile file(wavPath);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read audio"), wavPath, file.errorString());
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        fail(QStringLiteral("Not a WAV file"), wavPath);
    }
    bool hasFormat = false;
    qsizetype offset = 12;
    while (offset + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(offset, 4);
        const qint64 chunkBytes = u32At(bytes, offset + 4);
        const qsizetype body = offset + 8;
        if (id == "fmt ") {
            if (chunkBytes < 16 || body + 16 > bytes.size())
                fail(QStringLiteral("Broken WAV format chunk"), wavPath);
            const bool isOurFormat = u16At(bytes, body) == 1 && u16At(bytes, body + 2) == 1 &&
                                     u32At(bytes, body + 4) == quint32(audio::kSampleRate) &&
                                     u16At(bytes, body + 14) == 16;
            if (!isOurFormat)
                fail(QStringLiteral("Unsupported WAV format (16-bit mono 16 kHz expected)"), wavPath);
            hasFormat = true;
        } else if (id == "data") {
            if (!hasFormat) fail(QStringLiteral("WAV data before its format"), wavPath);
            // A header written before the data was complete may claim more than there is.
            const qint64 available = std::min<qint64>(chunkBytes, bytes.size() - body);
            return bytes.mid(body, available & ~qint64(1));
        }
        offset = body + chunkBytes + (chunkBytes & 1);
    }
    fail(QStringLiteral("WAV file without data"), wavPath);
}

qint64 wavDataOffset(QByteArrayView header) {
    for (qsizetype i = 12; i + 8 <= header.size(); ++i) {
        if (header.sliced(i, 4) == QByteArrayView("data")) return i + 8;
    }
    return kWavHeaderBytes;
}

void copyWavSamples(const QString& wavPath, const QString& pcmPath) {
    QFile wav(wavPath);
    if (!wav.open(QIODevice::ReadOnly)) fail(QStringLiteral("Cannot read audio"), wavPath, wav.errorString());
    QFile pcm(pcmPath);
    if (!pcm.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("Cannot write audio"), pcmPath, pcm.errorString());
    const QByteArray header = wav.read(kWavProbeBytes);
    if (!wav.seek(wavDataOffset(header)))
        fail(QStringLiteral("Cannot read audio"), wavPath, wav.errorString());
    while (true) {
        const QByteArray block = wav.read(kSampleCopyBlockBytes);
        if (block.isEmpty()) {
            if (wav.error() != QFileDevice::NoError)
                fail(QStringLiteral("Cannot read audio"), wavPath, wav.errorString());
            break;
        }
        if (pcm.write(block) != block.size())
            fail(QStringLiteral("Cannot write audio"), pcmPath, pcm.errorString());
    }
    if (!pcm.flush()) fail(QStringLiteral("Cannot write audio"), pcmPath, pcm.errorString());
}

}  // namespace vellis
