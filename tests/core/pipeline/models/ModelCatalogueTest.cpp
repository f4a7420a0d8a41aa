#include "core/pipeline/models/ModelCatalogue.h"

#include "QtPrinting.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace vellis {
namespace {

TEST(ModelCatalogue, SizeLabelsRoundToTenthsOfAGigabyte) {
    const std::pair<int, const char*> cases[] = {
        {999, "about 999 MB"},  {1000, "about 1 GB"},   {1050, "about 1.1 GB"},
        {2550, "about 2.6 GB"}, {2400, "about 2.4 GB"}, {3660, "about 3.7 GB"},
    };
    for (const auto& [megabytes, label] : cases) EXPECT_EQ(approxSizeLabel(megabytes), label) << megabytes;

    // The GGUF builds this platform's runtime reads; the first run adds the speech model.
    EXPECT_EQ(llmSpec(LlmModel::e2b).downloadSize(), "about 3.1 GB");
    EXPECT_EQ(llmSpec(LlmModel::e4b).downloadSize(), "about 5 GB");
    EXPECT_EQ(llmSpec(LlmModel::minicpm).downloadSize(), "about 730 MB");
    EXPECT_EQ(firstRunDownloadSize(LlmModel::e2b), "about 3.3 GB");
    EXPECT_EQ(firstRunDownloadSize(LlmModel::e4b), "about 5.1 GB");
    EXPECT_EQ(firstRunDownloadSize(LlmModel::minicpm), "about 880 MB");
}

TEST(ModelCatalogue, CharacterBudgetFollowsTheModelsTokens) {
    EXPECT_EQ(shapingCharBudget(8192), 12000);
    EXPECT_EQ(shapingCharBudget(4096), 6000);
    EXPECT_EQ(shapingCharBudget(llmSpec(LlmModel::minicpm).maxTokens), 6000);
}

TEST(ModelCatalogue, EntriesDownloadFromTheHostsModelsFolder) {
    const ModelHost host(QUrl("http://127.0.0.1:8080/"));
    const QList<LlmSpec> catalogue = llmCatalogue(host);
    ASSERT_EQ(catalogue.size(), 3);
    EXPECT_EQ(catalogue[0].model, LlmModel::e2b);
    EXPECT_EQ(catalogue[0].downloadUrl, QUrl("http://127.0.0.1:8080/models/gemma-4-E2B-it-Q4_K_M.gguf"));
    EXPECT_EQ(catalogue[2].fileName, "MiniCPM5-1B-Q4_K_M.gguf");
    EXPECT_TRUE(catalogue[2].hiddenFromPicker);
    EXPECT_EQ(catalogue[2].family, LlmModelFamily::General);
    for (const LlmSpec& spec : catalogue) EXPECT_TRUE(spec.fileName.endsWith(spec.fileType)) << spec.fileName;
    EXPECT_EQ(host.manifestUrl(), QUrl("http://127.0.0.1:8080/models/manifest.json"));
    EXPECT_EQ(speechModelFileName("large-v3-turbo"), "ggml-large-v3-turbo.bin");
}

TEST(ModelCatalogue, SelectionFallsBackToTheDefaultModel) {
    EXPECT_EQ(resolveLlm(std::nullopt), LlmModel::e2b);
    EXPECT_EQ(resolveLlm(LlmModel::e4b), LlmModel::e4b);
    EXPECT_EQ(llmModelFromName("minicpm"), LlmModel::minicpm);
    EXPECT_EQ(llmModelFromName("gpt"), std::nullopt);
}

TEST(ModelCatalogue, AnEmptyModelFileCountsAsMissing) {
    const QString path = desktopLlmPath(llmSpec(LlmModel::e4b).fileName);
    ASSERT_TRUE(QDir().mkpath(desktopLlmDir()));
    QFile::remove(path);
    EXPECT_FALSE(llmModelDownloaded(LlmModel::e4b));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(llmModelDownloaded(LlmModel::e4b));

    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    EXPECT_TRUE(llmModelDownloaded(LlmModel::e4b));
    QFile::remove(path);
}

}  // namespace
}  // namespace vellis
