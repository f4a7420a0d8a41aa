#include "FileSizeLimit.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "base/framework/AtomicFileWriter.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace vellis;
using vellis::testing::FileSizeLimit;
using vellis::testing::readFileBytes;
using vellis::testing::TempFolder;
using vellis::testing::writeFileBytes;

namespace {

QByteArray patterned(qsizetype size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char(seed + i * 7);
    return bytes;
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Runs `write` and answers the FileWriteError it threw, or nothing when it succeeded.
template <class Write>
std::optional<FileWriteError> failureOf(Write write) {
    try {
        write();
    } catch (const FileWriteError& error) {
        return error;
    }
    return std::nullopt;
}

// A tmpfs of a few pages mounted over a fresh folder, where mounting is allowed.
class SmallDisk {
public:
    SmallDisk() {
        const QByteArray target = QFile::encodeName(_folder.path());
        _mounted = ::mount("tmpfs", target.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk() {
        if (_mounted) ::umount2(QFile::encodeName(_folder.path()).constData(), MNT_DETACH);
    }
    bool isMounted() const { return _mounted; }
    QString file(const QString& name) const { return _folder.file(name); }
    QString path() const { return _folder.path(); }

    // Takes every free byte left.
    void fill() {
        const int fd = ::open(QFile::encodeName(file("filler")).constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        ::close(fd);
    }

private:
    TempFolder _folder;
    bool _mounted = false;
};

}  // namespace

TEST(AtomicFileWriter, WritesAndReplacesWholeFilesLeavingNoTemporary) {
    TempFolder folder;
    const QString path = folder.file("notes.md");
    writeFileAtomically(path, "first version, longer than the second");
    EXPECT_EQ(readFileBytes(path), "first version, longer than the second");
    writeFileAtomically(path, "second");
    EXPECT_EQ(readFileBytes(path), "second");

    // Streamed in pieces, one larger than any write buffer.
    const QByteArray large = patterned(1 << 20, 'a');
    {
        AtomicFileWriter writer(path);
        writer.write("head:");
        writer.write(large);
        writer.write(QByteArrayView());
        writer.commit();
    }
    EXPECT_EQ(readFileBytes(path), "head:" + large);
    EXPECT_EQ(entriesOf(folder.path()), QStringList{"notes.md"});
}

TEST(AtomicFileWriter, AWriterLeftUncommittedChangesNothing) {
    TempFolder folder;
    const QString path = folder.file("kept.txt");
    writeFileBytes(path, "earlier");
    {
        AtomicFileWriter writer(path);
        writer.write("half of a newer ");
    }
    EXPECT_EQ(readFileBytes(path), "earlier");
    EXPECT_EQ(entriesOf(folder.path()), QStringList{"kept.txt"});
}

// The disk fills up during the write: nothing fits, the start fits, or a write larger than any
// buffer fits in part. Each time the earlier file keeps its bytes, nothing else remains, and the
// error carries the system's reason.
TEST(AtomicFileWriter, AWriteThatDoesNotFitFailsAndKeepsTheEarlierFile) {
    struct Row {
        const char* name;
        rlim_t room;
        qsizetype size;
        bool streamed;
    };
    const Row rows[] = {
        {"nothing fits", 0, 10, false},
        {"the start fits", 100, 5000, false},
        {"part of a large write fits", 100'000, 1 << 20, false},
        {"a later piece does not fit", 4096, 3000, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const QString path = folder.file("kept.bin");
        const QByteArray earlier = patterned(2000, 'e');
        writeFileBytes(path, earlier);
        const QByteArray newer = patterned(row.size, 'n');
        std::optional<FileWriteError> failure;
        {
            FileSizeLimit limit(row.room);
            ASSERT_TRUE(limit.isActive());
            failure = failureOf([&] {
                if (!row.streamed) return writeFileAtomically(path, newer);
                AtomicFileWriter writer(path);
                writer.write(newer);
                writer.write(newer);
                writer.commit();
            });
        }
        ASSERT_TRUE(failure) << "the write answered success";
        EXPECT_EQ(failure->reason(), "File too large");
        EXPECT_EQ(failure->message(), "Could not write " + path + ": File too large");
        EXPECT_EQ(readFileBytes(path), earlier);
        EXPECT_EQ(entriesOf(folder.path()), QStringList{"kept.bin"});
    }
}

TEST(AtomicFileWriter, AFullDiskSaysSoAndKeepsTheEarlierFile) {
    SmallDisk disk;
    if (!disk.isMounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    const QString path = disk.file("kit.txt");
    writeFileBytes(path, "earlier kit");
    disk.fill();
    const std::optional<FileWriteError> failure =
        failureOf([&] { writeFileAtomically(path, patterned(402, 'k')); });
    ASSERT_TRUE(failure) << "the write answered success";
    EXPECT_EQ(failure->reason(), "No space left on device");
    EXPECT_EQ(readFileBytes(path), "earlier kit");
    EXPECT_EQ(entriesOf(disk.path()), (QStringList{"filler", "kit.txt"}));
}

TEST(AtomicFileWriter, AFolderThatIsMissingFailsWithoutCreatingIt) {
    TempFolder folder;
    const std::optional<FileWriteError> failure =
        failureOf([&] { writeFileAtomically(folder.file("absent/file.txt"), "x"); });
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->reason().isEmpty());
    EXPECT_TRUE(entriesOf(folder.path()).isEmpty());
}
