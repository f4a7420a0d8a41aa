#include "FileSizeLimit.h"
#include "QtPrinting.h"
#include "TestSupport.h"
#include "platform/llm/LlmInstallIndex.h"

#include <QDir>

#include <gtest/gtest.h>

#include <optional>

namespace vellis {
namespace {

// A record that cannot be written for want of room says so and leaves the earlier record whole,
// so the models it lists are not taken for missing and installed again.
TEST(LlmInstallIndex, AFullDiskFailsTheRecordAndKeepsTheEarlierOne) {
    testing::TempFolder folder;
    LlmInstallIndex index(folder.file("models/installed.json"));
    index.put("small.gguf", LlmModelFamily::General);
    std::optional<QString> failure;
    {
        testing::FileSizeLimit limit(0);
        ASSERT_TRUE(limit.isActive());
        try {
            index.put("gemma.gguf", LlmModelFamily::GemmaInstructionTuned);
        } catch (const LlmRuntimeError& error) {
            failure = error.message();
        }
    }
    ASSERT_TRUE(failure) << "the record answered success";
    EXPECT_TRUE(failure->endsWith(": File too large")) << *failure;
    EXPECT_EQ(index.familyOf("small.gguf"), LlmModelFamily::General);
    EXPECT_EQ(index.familyOf("gemma.gguf"), std::nullopt);
    EXPECT_EQ(QDir(folder.file("models")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"installed.json"});
}

}  // namespace
}  // namespace vellis
