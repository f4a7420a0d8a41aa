#include "AudioFixtures.h"
#include "TestSupport.h"
#include "platform/audio/AacFileEncoder.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/MediaModuleLoader.h"
#include "platform/audio/PcmResampler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>

namespace vellis {
namespace {

using ::testing::HasSubstr;
using testing::TempFolder;

const QString kModuleName = QStringLiteral("libvellis-media.so");
// Where an install puts the module, from the root of the install (bin/ holds the program).
const QString kInstalled =
    QDir::cleanPath(QStringLiteral("bin/" VELLIS_MEDIA_MODULE_FROM_BIN "/") + kModuleName);

// Puts a link to `target` at `path`, making the folders on the way. A link to the built module is
// the same library to the dynamic linker, which loads it once.
void link(const QString& target, const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
}

// A real shared library that is not the module: the one Qt Core was loaded from.
QString qtCoreLibrary() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&qVersion), &info) || !info.dli_fname) return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

// The text of the `Error` that `call` throws; a marker when it throws nothing.
template <typename Error>
QString failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.message();
    }
    return QStringLiteral("(no failure)");
}

TEST(MediaModule, IsFoundBesideTheProgramElseInTheInstallsLibFolder) {
    struct Case {
        const char* name;
        QStringList placed;
        QString expected;
    };
    const Case cases[] = {
        {"a build tree: beside the program", {"bin/" + kModuleName}, "bin/" + kModuleName},
        {"an install: bin/ and the library folder", {kInstalled}, kInstalled},
        {"both: the one beside the program", {kInstalled, "bin/" + kModuleName}, "bin/" + kModuleName},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        ASSERT_TRUE(QDir().mkpath(folder.file("bin")));
        for (const QString& place : c.placed) link(QStringLiteral(VELLIS_MEDIA_MODULE), folder.file(place));
        MediaModuleLoader loader(mediaModuleCandidates(folder.file("bin")));
        EXPECT_NO_THROW(loader.module()) << c.name;
        EXPECT_EQ(loader.loadedPath(), folder.file(c.expected)) << c.name;
    }
}

TEST(MediaModule, AMissingOrBrokenModuleIsAClearErrorOnEveryUse) {
    struct Case {
        const char* name;
        std::function<void(const QString& bin)> lay;
        const char* says;
    };
    const Case cases[] = {
        {"in neither place", [](const QString&) {}, "The audio component libvellis-media.so is missing"},
        {"not a library",
         [](const QString& bin) { testing::writeFileBytes(bin + '/' + kModuleName, "not a library"); },
         "The audio component could not be loaded"},
        {"a library without the entry point",
         [](const QString& bin) { link(qtCoreLibrary(), bin + '/' + kModuleName); },
         "belongs to another version of Vellis"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        ASSERT_TRUE(QDir().mkpath(folder.file("bin")));
        c.lay(folder.file("bin"));
        MediaModuleLoader loader(mediaModuleCandidates(folder.file("bin")));
        for (int use = 1; use <= 2; ++use) {
            const QString failure = failureOf<MediaModuleError>([&] { loader.module(); });
            EXPECT_THAT(failure.toStdString(), HasSubstr(c.says)) << c.name << ", use " << use;
        }
        EXPECT_TRUE(loader.loadedPath().isEmpty()) << c.name;
    }
}

TEST(MediaModule, WithoutItDecodingEncodingAndResamplingFailWithTheirOwnErrors) {
    TempFolder folder;
    testing::writeTonePcm(folder.file("take.pcm"), 0.5);
    MediaModuleLoader nowhere(mediaModuleCandidates(folder.file("bin")));
    const ScopedMediaModuleLoader missing(nowhere);

    EXPECT_THAT(
        failureOf<AudioDecodeError>([&] { MediaSource media(folder.file("take.pcm")); }).toStdString(),
        HasSubstr("The audio component libvellis-media.so is missing"));
    EXPECT_THAT(failureOf<AacEncodeError>([&] {
                    encodePcmFileToAac(folder.file("take.pcm"), folder.file("take.m4a"), 16'000, 1);
                }).toStdString(),
                HasSubstr("The audio component libvellis-media.so is missing"));
    EXPECT_THAT(failureOf<PcmResamplerError>([] {
                    PcmResampler resampler({48'000, 2, PcmSampleFormat::f32});
                }).toStdString(),
                HasSubstr("The audio component libvellis-media.so is missing"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"take.pcm"});
}

}  // namespace
}  // namespace vellis
