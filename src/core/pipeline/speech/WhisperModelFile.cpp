#include "core/pipeline/speech/WhisperModelFile.h"

#include <whisper.h>

#include <cstring>
#include <fstream>

namespace vellis {
namespace {

// The library's file reader, plus what it does not check: whether every read before the weights
// got all its bytes. The library asks for the end of the file only once it reads the weights.
struct ModelFileReader {
    std::ifstream file;
    bool readsWeights = false;
    bool cutShort = false;
};

size_t readModelBytes(void* context, void* output, size_t size) {
    auto* reader = static_cast<ModelFileReader*>(context);
    reader->file.read(static_cast<char*>(output), std::streamsize(size));
    const auto got = size_t(reader->file.gcount());
    if (got < size) {
        if (!reader->readsWeights) reader->cutShort = true;
        // The library reads on regardless: it gets zeros, not leftover memory.
        std::memset(static_cast<char*>(output) + got, 0, size - got);
    }
    return size;
}

bool atModelEnd(void* context) {
    auto* reader = static_cast<ModelFileReader*>(context);
    reader->readsWeights = true;
    return reader->file.eof();
}

void closeModelFile(void* context) {
    static_cast<ModelFileReader*>(context)->file.close();
}

}  // namespace

whisper_context* openWhisperModelFile(const QString& path) {
    ModelFileReader reader;
    reader.file.open(path.toStdString(), std::ios::binary);
    if (!reader.file) return nullptr;
    whisper_model_loader loader{&reader, readModelBytes, atModelEnd, closeModelFile};
    whisper_context_params params = whisper_context_default_params();
    params.use_gpu = false;
    whisper_context* context = whisper_init_with_params(&loader, params);
    if (context && reader.cutShort) {
        whisper_free(context);
        return nullptr;
    }
    return context;
}

}  // namespace vellis
