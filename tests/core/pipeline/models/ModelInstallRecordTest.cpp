#include "core/pipeline/models/ModelDownloadErrors.h"
#include "core/pipeline/models/ModelInstallRecord.h"

#include "QtPrinting.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using LoadCheck = ModelInstallEntry::LoadCheck;
using testing::TempFolder;
using testing::writeFileBytes;

TEST(ModelInstallRecord, KeepsEachFilesEntryApartAcrossWritesAndReopening) {
    TempFolder folder;
    const ModelInstallEntry speech{147'951'465, "ab12", LoadCheck::passed, QString()};
    // Sizes of several gigabytes stay exact.
    const ModelInstallEntry language{5'368'709'121, "cd34", LoadCheck::failed, "it does not load"};
    ModelInstallRecord record(folder.path());
    record.put("ggml-base.bin", speech);
    record.put("model.gguf", language);
    record.put("ggml-small.bin", {1, "ef", LoadCheck::pending, QString()});
    record.remove("ggml-small.bin");
    record.remove("never-recorded.bin");

    const ModelInstallRecord reopened = ModelInstallRecord::beside(folder.file("ggml-base.bin"));
    EXPECT_EQ(reopened.path(), folder.file("model-installs.json"));
    EXPECT_EQ(reopened.entry("ggml-base.bin"), speech);
    EXPECT_EQ(reopened.entry("model.gguf"), language);
    EXPECT_FALSE(reopened.entry("ggml-small.bin"));
    // Another folder has a record of its own.
    EXPECT_FALSE(ModelInstallRecord(folder.file("llm_models")).entry("model.gguf"));
}

TEST(ModelInstallRecord, AnUnreadableRecordOrEntryCountsAsNoRecord) {
    TempFolder folder;
    ModelInstallRecord record(folder.path());
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"not JSON", "{\"files\": {\"ggml-base.bin\": "},
        {"not an object", "[1, 2]"},
        {"size as text",
         R"({"files": {"ggml-base.bin": {"size": "12", "sha256": "ab", "loads": "passed"}}})"},
        {"unknown load check",
         R"({"files": {"ggml-base.bin": {"size": 12, "sha256": "ab", "loads": "maybe"}}})"},
    };
    for (const auto& c : cases) {
        writeFileBytes(record.path(), c.text);
        EXPECT_FALSE(record.entry("ggml-base.bin")) << c.name;
    }
    // A new entry replaces what could not be read.
    record.put("ggml-base.bin", {12, "ab", LoadCheck::pending, QString()});
    EXPECT_EQ(record.entry("ggml-base.bin"), (ModelInstallEntry{12, "ab", LoadCheck::pending, QString()}));
}

TEST(ModelInstallRecord, AFailedWriteNamesTheRecord) {
    TempFolder folder;
    // A file where the record's folder should be.
    writeFileBytes(folder.file("blocked"), "not a folder");
    ModelInstallRecord record(folder.file("blocked"));
    try {
        record.put("ggml-base.bin", {12, "ab", LoadCheck::pending, QString()});
        ADD_FAILURE() << "the write succeeded";
    } catch (const ModelFileException& error) {
        EXPECT_TRUE(error.message().contains(record.path())) << error.what();
    }
}

}  // namespace
}  // namespace vellis
