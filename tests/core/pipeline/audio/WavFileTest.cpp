#include "core/pipeline/audio/WavFile.h"

#include "MediaFixtures.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::runTask;

QByteArray readAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray rampPcm(qsizetype bytes) {
    QByteArray pcm(bytes, '\0');
    for (qsizetype i = 0; i < bytes; ++i) pcm[i] = char(i * 7 % 256);
    return pcm;
}

TEST(WavFile, HeaderIsTheFortyFourByteLayout) {
    const QByteArray expected = QByteArray::fromHex(
        "52494646"  // "RIFF"
        "247d0000"  // 32,000 + 36
        "57415645"  // "WAVE"
        "666d7420"  // "fmt "
        "10000000"  // 16
        "0100"      // integer PCM
        "0100"      // one channel
        "803e0000"  // 16,000 Hz
        "007d0000"  // 32,000 bytes a second
        "0200"      // block alignment
        "1000"      // 16 bits
        "64617461"  // "data"
        "007d0000");
    EXPECT_EQ(wavHeader(32'000), expected);
    EXPECT_EQ(wavHeader(0).size(), kWavHeaderBytes);
}

TEST(WavFile, Pcm16ToWavPutsTheHeaderBeforeTheSamples) {
    const QByteArray pcm = rampPcm(1'000);
    const QByteArray wav = pcm16ToWav(pcm);
    EXPECT_EQ(wav.first(kWavHeaderBytes), wavHeader(1'000));
    EXPECT_EQ(wav.sliced(kWavHeaderBytes), pcm);
}

TEST(WavFile, StreamsAPcmFileIntoAWavFileAndReadsItBack) {
    testing::TempFolder folder;
    const QByteArray pcm = rampPcm(700'001);  // several copy blocks and an odd length
    writeAll(folder.file("raw.pcm"), pcm);
    writeAll(folder.file("out.wav"), QByteArray(2'000'000, 'x'));  // replaced, not appended to

    runTask(pcmFileToWav(folder.file("raw.pcm"), folder.file("out.wav")));

    const QByteArray wav = readAll(folder.file("out.wav"));
    EXPECT_EQ(wav, wavHeader(700'001) + pcm);
    EXPECT_EQ(readAll(folder.file("raw.pcm")), pcm);                    // the source stays
    EXPECT_EQ(readWavPcm(folder.file("out.wav")), pcm.first(700'000));  // whole samples only
}

TEST(WavFile, ConversionFailuresArePassedOn) {
    testing::TempFolder folder;
    EXPECT_THROW(runTask(pcmFileToWav(folder.file("missing.pcm"), folder.file("out.wav"))), WavFileError);
    writeAll(folder.file("raw.pcm"), rampPcm(10));
    EXPECT_THROW(runTask(pcmFileToWav(folder.file("raw.pcm"), folder.file("no-such-folder/out.wav"))),
                 WavFileError);
}

TEST(WavFile, ReadingRejectsOtherFormatsAndFindsDataAfterOtherChunks) {
    testing::TempFolder folder;
    QByteArray stereo = wavHeader(4) + "abcd";
    stereo[22] = 2;
    QByteArray otherRate = wavHeader(4) + "abcd";
    otherRate[24] = 0x44;
    QByteArray withList = wavHeader(4);
    withList.insert(36, QByteArray("LIST\x03\x00\x00\x00xyz\x00", 12));  // odd chunk, padded
    withList += "abcd";

    struct Case {
        const char* name;
        QByteArray bytes;
        bool isReadable;
    };
    const Case cases[] = {
        {"stereo", stereo, false},
        {"44.1 kHz", otherRate, false},
        {"not RIFF", QByteArray("hello world, this is not audio"), false},
        {"no data chunk", wavHeader(0).first(36), false},
        {"extra chunk before data", withList, true},
        {"header claims more than there is", wavHeader(1'000) + "abcd", true},
    };
    for (const Case& c : cases) {
        writeAll(folder.file("case.wav"), c.bytes);
        if (c.isReadable) {
            EXPECT_EQ(readWavPcm(folder.file("case.wav")), QByteArray("abcd")) << c.name;
        } else {
            EXPECT_THROW(readWavPcm(folder.file("case.wav")), WavFileError) << c.name;
        }
    }
}

TEST(WavFile, SamplesStartAfterTheFirstDataMarkerOfTheFirst64BytesOrAtByte44) {
    const QByteArray pcm = rampPcm(200);
    const QByteArray listed = testing::wavWithListChunk(pcm, 16'000, 1);
    struct Case {
        const char* name;
        QByteArray header;
        qint64 offset;
    };
    const Case cases[] = {
        {"the plain header", pcm16ToWav(pcm).first(kWavProbeBytes), 44},
        {"a LIST chunk pushes data past byte 64", listed.first(kWavProbeBytes), 44},
        {"data right after a shorter fmt chunk", QByteArray("RIFF\0\0\0\0WAVEdata\4\0\0\0abcd", 24), 20},
        {"a marker inside the first 12 bytes does not count",
         QByteArray("RIFFdataWAVE", 12) + QByteArray(52, 'x'), 44},
        {"a marker whose size would end past the bytes read", QByteArray(56, 'x') + "data1234", 64},
        {"a marker too close to the end for its size", QByteArray(57, 'x') + "data123", 44},
        {"too short to hold anything", QByteArray("RIFF", 4), 44},
    };
    for (const Case& c : cases) EXPECT_EQ(wavDataOffset(c.header), c.offset) << c.name;
}

TEST(WavFile, CopyingSamplesDropsTheHeaderItFound) {
    testing::TempFolder folder;
    const QByteArray pcm = rampPcm(150'001);
    struct Case {
        const char* name;
        QByteArray wav;
        QByteArray expected;
    };
    const Case cases[] = {
        {"plain header", pcm16ToWav(pcm), pcm},
        // Without a marker in the first 64 bytes the extra chunk is read as samples: the reason
        // every WAV the program makes carries the plain header.
        {"LIST chunk before data", testing::wavWithListChunk(pcm, 16'000, 1),
         testing::wavWithListChunk(pcm, 16'000, 1).sliced(44)},
    };
    for (const Case& c : cases) {
        writeAll(folder.file("in.wav"), c.wav);
        writeAll(folder.file("out.pcm"), "older content that is replaced");
        copyWavSamples(folder.file("in.wav"), folder.file("out.pcm"));
        EXPECT_EQ(readAll(folder.file("out.pcm")), c.expected) << c.name;
    }
    EXPECT_THROW(copyWavSamples(folder.file("missing.wav"), folder.file("out.pcm")), WavFileError);
    EXPECT_THROW(copyWavSamples(folder.file("in.wav"), folder.file("no/such/folder/out.pcm")), WavFileError);
}

}  // namespace
}  // namespace vellis
