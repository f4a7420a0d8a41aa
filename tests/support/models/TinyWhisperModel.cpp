#include "models/TinyWhisperModel.h"

#include <QFile>

#include <ggml.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

    // A named tensor with the given values, stored as 16-bit or 32-bit floats.
    void tensor(const std::string& name, const std::vector<int32_t>& dims, bool half,
                const std::vector<float>& values) {
        int32(int32_t(dims.size()));
        int32(int32_t(name.size()));
        int32(half ? GGML_TYPE_F16 : GGML_TYPE_F32);
        for (int32_t dim : dims) int32(dim);
        raw(name.data(), name.size());
        if (half) {
            std::vector<ggml_fp16_t> halves(values.size());
            std::transform(values.begin(), values.end(), halves.begin(), ggml_fp32_to_fp16);
            raw(halves.data(), halves.size() * sizeof(ggml_fp16_t));
        } else {
            raw(values.data(), values.size() * sizeof(float));
        }
    }

    // Random weights (16-bit, as the loader wants matrices), or 32-bit constants.
    void weights(const std::string& name, const std::vector<int32_t>& dims) {
        tensor(name, dims, true, randomValues(count(dims)));
    }
    void constant(const std::string& name, const std::vector<int32_t>& dims, float value) {
        tensor(name, dims, false, std::vector<float>(count(dims), value));
    }
    void randomFloats(const std::string& name, const std::vector<int32_t>& dims) {
        tensor(name, dims, false, randomValues(count(dims)));
    }

    std::vector<float> randomValues(size_t size) {
        std::normal_distribution<float> weight(0.0f, 0.02f);
        std::vector<float> values(size);
        for (float& value : values) value = weight(_random);
        return values;
    }

    std::mt19937& random() { return _random; }

private:
    static size_t count(const std::vector<int32_t>& dims) {
        size_t total = 1;
        for (int32_t dim : dims) total *= size_t(dim);
        return total;
    }

    QFile& _file;
    std::mt19937 _random;
};

void writeBlock(ModelWriter& out, const std::string& block, int state, bool withCrossAttention) {
    const int hidden = 4 * state;
    out.constant(block + "mlp_ln.weight", {state}, 1.0f);
    out.constant(block + "mlp_ln.bias", {state}, 0.0f);
    out.weights(block + "mlp.0.weight", {state, hidden});
    out.constant(block + "mlp.0.bias", {hidden}, 0.0f);
    out.weights(block + "mlp.2.weight", {hidden, state});
    out.constant(block + "mlp.2.bias", {state}, 0.0f);
    const char* attentions[] = {"attn", "cross_attn"};
    for (int i = 0; i < (withCrossAttention ? 2 : 1); ++i) {
        const std::string attention = block + attentions[i];
        out.constant(attention + "_ln.weight", {state}, 1.0f);
        out.constant(attention + "_ln.bias", {state}, 0.0f);
        out.weights(attention + ".query.weight", {state, state});
        out.constant(attention + ".query.bias", {state}, 0.0f);
        out.weights(attention + ".key.weight", {state, state});
        out.weights(attention + ".value.weight", {state, state});
        out.constant(attention + ".value.bias", {state}, 0.0f);
        out.weights(attention + ".out.weight", {state, state});
        out.constant(attention + ".out.bias", {state}, 0.0f);
    }
}

// The decoder's embeddings for a model that answers two words and ends. Its logits are the token
// embeddings times the normalised last state, which huge positional rows dominate: the row of
// each answer position points along the embedding of the token wanted there, whatever came before.
void writeTwoWordEmbeddings(ModelWriter& out, int state, int textContext) {
    // Two words, then the end-of-text token of a multilingual vocabulary.
    const std::vector<int32_t> answer = {1000, 2000, 50257};
    // The prompt fills positions 0 to 3; the logits at position 3 give the first word.
    constexpr int kFirstAnswerPosition = 3;

    std::vector<std::vector<float>> directions;
    for (size_t i = 0; i < answer.size(); ++i) {
        std::vector<float> unit = out.randomValues(size_t(state));
        float norm = 0;
        for (float value : unit) norm += value * value;
        for (float& value : unit) value /= std::sqrt(norm);
        directions.push_back(std::move(unit));
    }
    std::vector<float> positions = out.randomValues(size_t(state) * size_t(textContext));
    for (int position = kFirstAnswerPosition; position < textContext; ++position) {
        const auto& toward = directions[std::min(size_t(position - kFirstAnswerPosition), answer.size() - 1)];
        for (int i = 0; i < state; ++i) positions[size_t(position * state + i)] = 100.0f * toward[size_t(i)];
    }
    std::vector<float> tokens = out.randomValues(size_t(state) * size_t(kVocabulary));
    for (size_t word = 0; word < answer.size(); ++word) {
        for (int i = 0; i < state; ++i)
            tokens[size_t(answer[word]) * size_t(state) + size_t(i)] = 3.0f * directions[word][size_t(i)];
    }
    out.tensor("decoder.positional_embedding", {state, textContext}, false, positions);
    out.tensor("decoder.token_embedding.weight", {state, kVocabulary}, true, tokens);
}

}  // namespace

void writeTinyWhisperModel(const QString& path, WhisperModelSize size, WhisperAnswer answer, unsigned seed) {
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
    out.randomFloats("encoder.positional_embedding", {audio, kAudioContext});
    out.weights("encoder.conv1.weight", {3, kMels, audio});
    out.constant("encoder.conv1.bias", {1, audio}, 0.0f);
    out.weights("encoder.conv2.weight", {3, audio, audio});
    out.constant("encoder.conv2.bias", {1, audio}, 0.0f);
    out.constant("encoder.ln_post.weight", {audio}, 1.0f);
    out.constant("encoder.ln_post.bias", {audio}, 0.0f);
    for (int layer = 0; layer < size.audioLayers; ++layer)
        writeBlock(out, "encoder.blocks." + std::to_string(layer) + ".", audio, false);

    const int text = size.textState;
    if (answer == WhisperAnswer::TwoWords) {
        writeTwoWordEmbeddings(out, text, size.textContext);
    } else {
        out.randomFloats("decoder.positional_embedding", {text, size.textContext});
        out.weights("decoder.token_embedding.weight", {text, kVocabulary});
    }
    out.constant("decoder.ln.weight", {text}, 1.0f);
    out.constant("decoder.ln.bias", {text}, 0.0f);
    for (int layer = 0; layer < size.textLayers; ++layer)
        writeBlock(out, "decoder.blocks." + std::to_string(layer) + ".", text, true);

    ASSERT_TRUE(file.flush()) << path.toStdString();
}

}  // namespace vellis::testing
