#include "models/TinyWhisperModel.h"

#include <QFile>

#include <ggml.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vellis::testing {
namespace {

constexpr int32_t kMagic = 0x67676d6c;  // "ggml"
constexpr int32_t kVocabulary = 51865;
// The text tokens; the loader adds the special, language and timestamp tokens after them.
constexpr int32_t kTextTokens = 50257;
constexpr int32_t kAudioContext = 1500;  // 30 s of mel frames after the convolutions
constexpr int32_t kMels = 80;
constexpr int32_t kFftBins = 201;
constexpr int32_t kFloat16Weights = 1;
// The recogniser refuses the first output token to be this one.
constexpr int32_t kSpaceToken = 220;

class ModelWriter {
public:
    ModelWriter(QFile& file, unsigned seed) : _file(file), _random(seed) {}

    void int32(int32_t value) { raw(&value, sizeof value); }
    void raw(const void* data, size_t bytes) { _file.write(static_cast<const char*>(data), qint64(bytes)); }

    void text(const std::string& word) {
        int32(int32_t(word.size()));
        raw(word.data(), word.size());
    }

    // A named tensor: a matrix of random 16-bit floats, or 32-bit floats filled with fill (or
    // random when fill is negative).
    void tensor(const std::string& name, std::vector<int32_t> dims, bool half, float fill = -1.0f) {
        int64_t count = 1;
        for (int32_t dim : dims) count *= dim;
        int32(int32_t(dims.size()));
        int32(int32_t(name.size()));
        int32(half ? GGML_TYPE_F16 : GGML_TYPE_F32);
        for (int32_t dim : dims) int32(dim);
        raw(name.data(), name.size());
        std::normal_distribution<float> weight(0.0f, 0.02f);
        if (half) {
            std::vector<ggml_fp16_t> values(static_cast<size_t>(count));
            for (auto& value : values) value = ggml_fp32_to_fp16(weight(_random));
            raw(values.data(), values.size() * sizeof(ggml_fp16_t));
        } else {
            std::vector<float> values(static_cast<size_t>(count));
            for (auto& value : values) value = fill >= 0.0f ? fill : weight(_random);
            raw(values.data(), values.size() * sizeof(float));
        }
    }

    std::mt19937& random() { return _random; }

private:
    QFile& _file;
    std::mt19937 _random;
};

void writeAttention(ModelWriter& out, const std::string& prefix, int state) {
    out.tensor(prefix + "ln.weight", {state}, false, 1.0f);
    out.tensor(prefix + "ln.bias", {state}, false, 0.0f);
}

void writeBlock(ModelWriter& out, const std::string& block, int state, bool withCrossAttention) {
    const int hidden = 4 * state;
    out.tensor(block + "mlp_ln.weight", {state}, false, 1.0f);
    out.tensor(block + "mlp_ln.bias", {state}, false, 0.0f);
    out.tensor(block + "mlp.0.weight", {state, hidden}, true);
    out.tensor(block + "mlp.0.bias", {hidden}, false, 0.0f);
    out.tensor(block + "mlp.2.weight", {hidden, state}, true);
    out.tensor(block + "mlp.2.bias", {state}, false, 0.0f);
    const char* attentions[] = {"attn", "cross_attn"};
    for (int i = 0; i < (withCrossAttention ? 2 : 1); ++i) {
        const std::string attention = block + attentions[i];
        writeAttention(out, attention + "_", state);
        out.tensor(attention + ".query.weight", {state, state}, true);
        out.tensor(attention + ".query.bias", {state}, false, 0.0f);
        out.tensor(attention + ".key.weight", {state, state}, true);
        out.tensor(attention + ".value.weight", {state, state}, true);
        out.tensor(attention + ".value.bias", {state}, false, 0.0f);
        out.tensor(attention + ".out.weight", {state, state}, true);
        out.tensor(attention + ".out.bias", {state}, false, 0.0f);
    }
}

}  // namespace

void writeTinyWhisperModel(const QString& path, WhisperModelSize size, unsigned seed) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ModelWriter out(file, seed);

    out.int32(kMagic);
    for (int32_t value :
         {kVocabulary, kAudioContext, size.audioState, size.audioHeads, size.audioLayers, size.textContext,
          size.textState, size.textHeads, size.textLayers, kMels, kFloat16Weights})
        out.int32(value);

    out.int32(kMels);
    out.int32(kFftBins);
    std::uniform_real_distribution<float> filter(0.0f, 0.05f);
    for (int i = 0; i < kMels * kFftBins; ++i) {
        const float value = filter(out.random());
        out.raw(&value, sizeof value);
    }

    out.int32(kTextTokens);
    for (int32_t token = 0; token < kTextTokens; ++token)
        out.text(token == kSpaceToken ? std::string(" ") : " w" + std::to_string(token));

    const int audio = size.audioState;
    out.tensor("encoder.positional_embedding", {audio, kAudioContext}, false);
    out.tensor("encoder.conv1.weight", {3, kMels, audio}, true);
    out.tensor("encoder.conv1.bias", {1, audio}, false, 0.0f);
    out.tensor("encoder.conv2.weight", {3, audio, audio}, true);
    out.tensor("encoder.conv2.bias", {1, audio}, false, 0.0f);
    out.tensor("encoder.ln_post.weight", {audio}, false, 1.0f);
    out.tensor("encoder.ln_post.bias", {audio}, false, 0.0f);
    for (int layer = 0; layer < size.audioLayers; ++layer)
        writeBlock(out, "encoder.blocks." + std::to_string(layer) + ".", audio, false);

    const int text = size.textState;
    out.tensor("decoder.positional_embedding", {text, size.textContext}, false);
    out.tensor("decoder.token_embedding.weight", {text, kVocabulary}, true);
    out.tensor("decoder.ln.weight", {text}, false, 1.0f);
    out.tensor("decoder.ln.bias", {text}, false, 0.0f);
    for (int layer = 0; layer < size.textLayers; ++layer)
        writeBlock(out, "decoder.blocks." + std::to_string(layer) + ".", text, true);

    ASSERT_TRUE(file.flush()) << path.toStdString();
}

}  // namespace vellis::testing
