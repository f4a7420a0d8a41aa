#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vellis::testing {

struct FixtureAudioTrack {
    int sampleRate = 44'100;
    int channels = 2;
};

// A short media file made with FFmpeg, its container chosen by the path's extension (".mov",
// ".mkv", ".mp4", ...): an optional small MPEG-4 video track and an optional 16-bit PCM tone.
// With `lastBlockAtSeconds`, one more block of the tone follows, timed that far in: the file then
// lasts that long by its timestamps while holding little more audio. Throws when FFmpeg cannot
// write it.
void writeMediaFile(const QString& path, double seconds, bool withVideo,
                    std::optional<FixtureAudioTrack> audio,
                    std::optional<double> lastBlockAtSeconds = std::nullopt);

// A tone encoded as AAC in an ".m4a" file, through the program's own encoder.
void writeToneM4a(const QString& path, double seconds, int sampleRate, int channels);

// A WAV file with a "LIST" chunk between "fmt " and "data", as FFmpeg's own WAV writer and many
// recorders make them: the "data" marker then lies past byte 64.
QByteArray wavWithListChunk(const QByteArray& pcm, int sampleRate, int channels);

// A 16 kHz mono WAV file whose header, in its "fact" chunk and the size of its "data" chunk,
// promises `claimedSamples` samples while only `data` follows, as in a recording cut off part-way.
// The format tag is 1 for 16-bit PCM or 0x55 for MP3.
QByteArray cutOffWav(quint16 formatTag, quint32 claimedSamples, const QByteArray& data);

}  // namespace vellis::testing
