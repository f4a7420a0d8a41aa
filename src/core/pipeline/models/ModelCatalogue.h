#pragma once

#include "core/pipeline/models/LlmModel.h"
#include "core/pipeline/models/LlmSpec.h"
#include "core/pipeline/models/ModelHost.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellis {

// The download size of a speech model, added to the language model's for the first-run prompt.
inline constexpr int kSpeechModelDownloadSizeMb = 150;

// The catalogue entry of a model; its download address is on the given host.
LlmSpec llmSpec(LlmModel model, const ModelHost& host = ModelHost::builtIn());
// Every catalogue entry, in catalogue order (e2b, e4b, minicpm).
QList<LlmSpec> llmCatalogue(const ModelHost& host = ModelHost::builtIn());

// The given model, else the default (e2b).
LlmModel resolveLlm(std::optional<LlmModel> selected);

// The largest input, in characters, one prompt may carry for a model of maxTokens.
int shapingCharBudget(int maxTokens);

// "about 999 MB" below 1,000 MB, else "about 2.4 GB" (one decimal, none when whole).
QString approxSizeLabel(int megabytes);
// The size of the first download: the language model and the speech model together.
QString firstRunDownloadSize(LlmModel model);

// The folder of language-model files under the application-support folder, and a file in it.
QString desktopLlmDir();
QString desktopLlmPath(const QString& fileName);
// Whether the model's file exists with at least 1 byte.
bool llmModelDownloaded(LlmModel model);

// Speech models: "ggml-" + model name + ".bin", in the platform's library folder.
QString speechModelFileName(const QString& modelName);
QString speechModelPath(const QString& modelName);

// A model file counts as present when it exists with at least 1 byte.
bool modelFilePresent(const QString& path);

// A speech model of the catalogue: its name ("base", "small", "large-v3-turbo") and download size.
struct SpeechModelEntry {
    QString name;
    int downloadSizeMb;
};
QList<SpeechModelEntry> speechModelCatalogue();

// The names of every model file the host serves for this catalogue: the speech models, then the
// language models.
QStringList modelHostFileNames();

// The most bytes a download of a catalogue file may bring: its size with a quarter more room, so a
// rebuilt model still fits while an endless or wrong body is cut off long before the disk fills.
// None for a name outside the catalogue.
std::optional<qint64> modelDownloadByteLimit(const QString& fileName);

}  // namespace vellis
