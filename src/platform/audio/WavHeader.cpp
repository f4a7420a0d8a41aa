#include "platform/audio/WavHeader.h"

#include "platform/audio/AudioFormat.h"

#include <QtEndian>

namespace vellis {

namespace {

void putU32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putU16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

}  // namespace

QByteArray wavHeader(quint32 dataBytes) {
    QByteArray header;
    header.reserve(kWavHeaderBytes);
    header.append("RIFF", 4);
    putU32(header, dataBytes + 36);
    header.append("WAVE", 4);
    header.append("fmt ", 4);
    putU32(header, 16);
    putU16(header, 1);  // integer PCM
    putU16(header, 1);  // channels
    putU32(header, audio::kSampleRate);
    putU32(header, audio::kBytesPerSecond);
    putU16(header, audio::kBytesPerSample);  // block alignment
    putU16(header, 16);                      // bits per sample
    header.append("data", 4);
    putU32(header, dataBytes);
    return header;
}

}  // namespace vellis
