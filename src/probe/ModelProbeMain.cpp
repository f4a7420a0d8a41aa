// The model-load checker: loads one model file with the program's own loader and says whether it
// loaded. The program runs it before it first loads a model itself, so that a file that makes a
// loader abort ends this process instead of the program. It does nothing else: two arguments,
// one load, one answer line.

#include "core/pipeline/speech/ModelProbeProtocol.h"
#include "core/pipeline/speech/WhisperModelFile.h"
#include "platform/ggml/GgmlSetup.h"
#include "platform/llm/LlamaCppContext.h"

#include <QString>

#include <whisper.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

using namespace vellis;

int answerLoaded() {
    std::printf("%s\n", model_probe::loadedLine);
    std::fflush(stdout);
    return 0;
}

int answerRefused(const std::string& reason) {
    std::printf("%s%s\n", model_probe::refusedPrefix, reason.c_str());
    std::fflush(stdout);
    return model_probe::refusedStatus;
}

int probeSpeechModel(const std::string& path) {
    whisper_log_set(routeGgmlLog, nullptr);
    whisper_context* context = openWhisperModelFile(QString::fromLocal8Bit(path.c_str()));
    if (!context) return answerRefused("the file is cut short, damaged or not a speech model");
    whisper_free(context);
    return answerLoaded();
}

int probeLanguageModel(const std::string& path) {
    try {
        LlamaCppContext::load(path, model_probe::languageProbeTokens, LlmModelFamily::General,
                              [] { return true; });
    } catch (const std::exception&) {
        return answerRefused("the file is damaged or not a language model this program reads");
    }
    return answerLoaded();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || argv[2][0] != '/') {
        std::fprintf(stderr, "usage: %s speech|language ABSOLUTE-MODEL-PATH\n", model_probe::programName);
        return model_probe::usageStatus;
    }
    const std::string kind = argv[1];
    const std::string path = argv[2];
    if (kind != model_probe::speechKind && kind != model_probe::languageKind) {
        std::fprintf(stderr, "%s: unknown model kind %s\n", model_probe::programName, kind.c_str());
        return model_probe::usageStatus;
    }
    struct stat file{};
    if (stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return answerRefused("it is not a file");

    prepareGgml();
    return kind == model_probe::speechKind ? probeSpeechModel(path) : probeLanguageModel(path);
}
