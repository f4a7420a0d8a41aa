#include "core/pipeline/models/ModelCatalogue.h"

#include "base/framework/AppPaths.h"

#include <QDir>
#include <QFileInfo>

namespace vellis {
namespace {

// This platform's runtime is llama.cpp: each model is its GGUF build, quantised to Q4_K_M.
const QString kModelFileType = QStringLiteral(".gguf");

}  // namespace

LlmSpec llmSpec(LlmModel model, const ModelHost& host) {
    auto entry = [&](QString label, QString description, QString fileName, LlmModelFamily family,
                     int maxTokens, int sizeMb, bool hidden) {
        const QUrl url = host.fileUrl(fileName);
        return LlmSpec{model,
                       std::move(label),
                       std::move(description),
                       url,
                       std::move(fileName),
                       family,
                       kModelFileType,
                       maxTokens,
                       sizeMb,
                       hidden};
    };
    switch (model) {
        case LlmModel::e2b:
            return entry(QStringLiteral("Gemma4 E2B"),
                         QStringLiteral("Baseline model. Best balance of speed and quality."),
                         QStringLiteral("gemma-4-E2B-it-Q4_K_M.gguf"), LlmModelFamily::GemmaInstructionTuned,
                         8192, 3110, false);
        case LlmModel::e4b:
            return entry(QStringLiteral("Gemma4 E4B"),
                         QStringLiteral("Potentially higher quality but with much slower processing."),
                         QStringLiteral("gemma-4-E4B-it-Q4_K_M.gguf"), LlmModelFamily::GemmaInstructionTuned,
                         8192, 4980, false);
        case LlmModel::minicpm:
            return entry(QStringLiteral("MiniCPM5 1B"),
                         QStringLiteral("Faster and lighter. A speed-first option, best on Android."),
                         QStringLiteral("MiniCPM5-1B-Q4_K_M.gguf"), LlmModelFamily::General, 4096, 730, true);
    }
    return llmSpec(LlmModel::e2b, host);
}

QList<LlmSpec> llmCatalogue(const ModelHost& host) {
    return {llmSpec(LlmModel::e2b, host), llmSpec(LlmModel::e4b, host), llmSpec(LlmModel::minicpm, host)};
}

QString LlmSpec::downloadSize() const {
    return approxSizeLabel(downloadSizeMb);
}

LlmModel resolveLlm(std::optional<LlmModel> selected) {
    return selected.value_or(LlmModel::e2b);
}

int shapingCharBudget(int maxTokens) {
    // round(maxTokens × 12,000 ÷ 8,192) in integers, halves up.
    return static_cast<int>((static_cast<qint64>(maxTokens) * 12000 + 4096) / 8192);
}

QString approxSizeLabel(int megabytes) {
    if (megabytes < 1000) return QStringLiteral("about %1 MB").arg(megabytes);
    // Tenths of a gigabyte, rounded half away from zero, in integers so 2,550 gives 2.6.
    const int tenths = (megabytes + 50) / 100;
    const QString gigabytes = tenths % 10 == 0 ? QString::number(tenths / 10)
                                               : QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
    return QStringLiteral("about %1 GB").arg(gigabytes);
}

QString firstRunDownloadSize(LlmModel model) {
    return approxSizeLabel(llmSpec(model).downloadSizeMb + kSpeechModelDownloadSizeMb);
}

QString desktopLlmDir() {
    return QDir(appDataDir()).filePath(QStringLiteral("llm_models"));
}

QString desktopLlmPath(const QString& fileName) {
    return QDir(desktopLlmDir()).filePath(fileName);
}

bool modelFilePresent(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() >= 1;
}

bool llmModelDownloaded(LlmModel model) {
    return modelFilePresent(desktopLlmPath(llmSpec(model).fileName));
}

QString speechModelFileName(const QString& modelName) {
    return QStringLiteral("ggml-") + modelName + QStringLiteral(".bin");
}

QString speechModelPath(const QString& modelName) {
    return QDir(appDataDir()).filePath(speechModelFileName(modelName));
}

QList<SpeechModelEntry> speechModelCatalogue() {
    return {{QStringLiteral("base"), kSpeechModelDownloadSizeMb},
            {QStringLiteral("small"), 490},
            {QStringLiteral("large-v3-turbo"), 1600}};
}

QStringList modelHostFileNames() {
    QStringList names;
    for (const SpeechModelEntry& speech : speechModelCatalogue()) names << speechModelFileName(speech.name);
    for (const LlmSpec& spec : llmCatalogue()) names << spec.fileName;
    return names;
}

std::optional<qint64> modelDownloadByteLimit(const QString& fileName) {
    auto withRoom = [](int megabytes) { return qint64(megabytes) * 1'000'000 / 4 * 5; };
    for (const SpeechModelEntry& speech : speechModelCatalogue()) {
        if (speechModelFileName(speech.name) == fileName) return withRoom(speech.downloadSizeMb);
    }
    for (const LlmSpec& spec : llmCatalogue()) {
        if (spec.fileName == fileName) return withRoom(spec.downloadSizeMb);
    }
    return std::nullopt;
}

}  // namespace vellis
