#include "models/TinyGgufModel.h"

#include <ggml.h>
#include <gguf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace vellis::testing {
namespace {

constexpr int64_t kEndOfTurn = 4;

// SentencePiece token types.
enum TokenType : int32_t { kNormal = 1, kUnknown = 2, kControl = 3, kByte = 6 };

struct Vocabulary {
    std::vector<std::string> pieces;
    std::vector<float> scores;
    std::vector<int32_t> types;

    void add(std::string piece, TokenType type) {
        scores.push_back(type == kNormal ? -float(pieces.size()) : 0.0f);
        pieces.push_back(std::move(piece));
        types.push_back(type);
    }
};

const char kSpace[] = "\xe2\x96\x81";  // SentencePiece's word marker

Vocabulary vocabulary() {
    Vocabulary vocab;
    vocab.add("<unk>", kUnknown);
    vocab.add("<s>", kControl);
    vocab.add("</s>", kControl);
    vocab.add("<start_of_turn>", kControl);
    vocab.add("<end_of_turn>", kControl);
    char byte[8];
    for (int value = 0; value < 256; ++value) {
        std::snprintf(byte, sizeof byte, "<0x%02X>", value);
        vocab.add(byte, kByte);
    }
    for (const char* word :
         {"the",   "a",   "note", "meeting", "plan", "team", "ship",    "beta",  "fix",  "login",
          "today", "and", "to",   "of",      "we",   "will", "Summary", "Title", "user", "model"})
        vocab.add(std::string(kSpace) + word, kNormal);
    for (char letter = 'a'; letter <= 'z'; ++letter) vocab.add(std::string(1, letter), kNormal);
    for (char letter = 'A'; letter <= 'Z'; ++letter) vocab.add(std::string(1, letter), kNormal);
    for (const char* mark : {".", ",", "-", "#", ":", "\n", "!", "?"}) vocab.add(mark, kNormal);
    vocab.add(kSpace, kNormal);
    // Characters of two, three and four bytes, so answers carry multi-byte text.
    for (const char* wide : {"\xc3\xa9", "\xe2\x80\x94", "\xf0\x9f\x99\x82"}) vocab.add(wide, kNormal);
    return vocab;
}

const char kChatTemplate[] =
    "{% for message in messages %}<start_of_turn>{{ message['role'] }}\n{{ message['content'] "
    "}}<end_of_turn>\n"
    "{% endfor %}{% if add_generation_prompt %}<start_of_turn>model\n{% endif %}";

int64_t tokenOf(const Vocabulary& vocab, const std::string& piece) {
    for (size_t id = 0; id < vocab.pieces.size(); ++id)
        if (vocab.pieces[id] == piece) return int64_t(id);
    ADD_FAILURE() << "no token " << piece;
    return 0;
}

// Makes the model a chain of tokens: every layer's output weights are zero, so the final state is
// the last token's embedding, and the output weights map the embedding of each token of the answer
// (and of the line break that ends the prompt, "\n") to the next one. The answer's own line break is
// the byte token, which reads the same.
void scriptAnswer(const Vocabulary& vocab, const GgufModelSize& size, ggml_context* tensors) {
    const std::string space(kSpace);
    std::vector<int64_t> chain = {tokenOf(vocab, "\n"), tokenOf(vocab, space + "meeting"),
                                  tokenOf(vocab, space + "plan"), tokenOf(vocab, "<0x0A>"),
                                  tokenOf(vocab, "-")};
    for (const char* word : {"we", "will", "ship", "the", "beta", "and", "fix", "login", "today"})
        chain.push_back(tokenOf(vocab, space + word));
    chain.push_back(kEndOfTurn);
    const int64_t width = size.embedding;
    auto values = [&](const char* name) {
        ggml_tensor* tensor = ggml_get_tensor(tensors, name);
        return std::make_pair(static_cast<float*>(tensor->data), ggml_nelements(tensor));
    };
    for (int layer = 0; layer < size.layers; ++layer) {
        for (const char* part : {"attn_output", "ffn_down"}) {
            const std::string name = "blk." + std::to_string(layer) + "." + part + ".weight";
            auto [data, count] = values(name.c_str());
            std::fill(data, data + count, 0.0f);
        }
    }
    auto [embeddings, embeddingCount] = values("token_embd.weight");
    auto [output, outputCount] = values("output.weight");
    std::fill(embeddings, embeddings + embeddingCount, 0.0f);
    std::fill(output, output + outputCount, 0.0f);
    for (size_t step = 0; step + 1 < chain.size(); ++step) {
        const int64_t dimension = int64_t(step);
        embeddings[chain[step] * width + dimension] = 1.0f;
        output[chain[step + 1] * width + dimension] = 5.0f;  // a logit of 40: certain at any temperature
    }
}

}  // namespace

void writeTinyGgufModel(const QString& path, GgufModelSize size, unsigned seed, GgufAnswer answer,
                        GgufDefect defect) {
    Vocabulary vocab = vocabulary();
    if (defect == GgufDefect::duplicateVocabularyString) vocab.add(std::string(kSpace) + "note", kNormal);
    const int tokens = int(vocab.pieces.size());
    const int headSize = size.embedding / size.heads;
    const int kvWidth = headSize * size.kvHeads;

    gguf_context* gguf = gguf_init_empty();
    gguf_set_val_str(gguf, "general.architecture", "llama");
    gguf_set_val_str(gguf, "general.name", "tiny test model");
    gguf_set_val_u32(gguf, "llama.context_length", uint32_t(size.contextLength));
    gguf_set_val_u32(gguf, "llama.embedding_length", uint32_t(size.embedding));
    gguf_set_val_u32(gguf, "llama.block_count", uint32_t(size.layers));
    gguf_set_val_u32(gguf, "llama.feed_forward_length", uint32_t(size.feedForward));
    gguf_set_val_u32(gguf, "llama.attention.head_count", uint32_t(size.heads));
    gguf_set_val_u32(gguf, "llama.attention.head_count_kv", uint32_t(size.kvHeads));
    gguf_set_val_u32(gguf, "llama.rope.dimension_count", uint32_t(headSize));
    gguf_set_val_f32(gguf, "llama.attention.layer_norm_rms_epsilon", 1e-5f);
    gguf_set_val_u32(gguf, "llama.vocab_size", uint32_t(tokens));

    std::vector<const char*> pieces;
    for (const std::string& piece : vocab.pieces) pieces.push_back(piece.c_str());
    gguf_set_val_str(gguf, "tokenizer.ggml.model", "llama");
    gguf_set_arr_str(gguf, "tokenizer.ggml.tokens", pieces.data(), pieces.size());
    gguf_set_arr_data(gguf, "tokenizer.ggml.scores", GGUF_TYPE_FLOAT32, vocab.scores.data(),
                      vocab.scores.size());
    gguf_set_arr_data(gguf, "tokenizer.ggml.token_type", GGUF_TYPE_INT32, vocab.types.data(),
                      vocab.types.size());
    gguf_set_val_u32(gguf, "tokenizer.ggml.unknown_token_id", 0);
    gguf_set_val_u32(gguf, "tokenizer.ggml.bos_token_id", 1);
    gguf_set_val_u32(gguf, "tokenizer.ggml.eos_token_id", 2);
    gguf_set_val_u32(gguf, "tokenizer.ggml.eot_token_id", 4);
    gguf_set_val_bool(gguf, "tokenizer.ggml.add_bos_token", true);
    gguf_set_val_str(gguf, "tokenizer.chat_template", kChatTemplate);

    struct Shape {
        std::string name;
        int64_t rows;  // ggml's first dimension
        int64_t columns;
        bool isNorm;
    };
    std::vector<Shape> shapes = {{"token_embd.weight", size.embedding, tokens, false},
                                 {"output_norm.weight", size.embedding, 1, true},
                                 {"output.weight", size.embedding, tokens, false}};
    for (int layer = 0; layer < size.layers; ++layer) {
        const std::string block = "blk." + std::to_string(layer) + ".";
        shapes.push_back({block + "attn_norm.weight", size.embedding, 1, true});
        shapes.push_back({block + "attn_q.weight", size.embedding, size.embedding, false});
        shapes.push_back({block + "attn_k.weight", size.embedding, kvWidth, false});
        shapes.push_back({block + "attn_v.weight", size.embedding, kvWidth, false});
        shapes.push_back({block + "attn_output.weight", size.embedding, size.embedding, false});
        shapes.push_back({block + "ffn_norm.weight", size.embedding, 1, true});
        shapes.push_back({block + "ffn_gate.weight", size.embedding, size.feedForward, false});
        shapes.push_back({block + "ffn_up.weight", size.embedding, size.feedForward, false});
        shapes.push_back({block + "ffn_down.weight", size.feedForward, size.embedding, false});
    }

    size_t bytes = 0;
    for (const Shape& shape : shapes) bytes += size_t(shape.rows * shape.columns) * sizeof(float);
    ggml_init_params params{bytes + shapes.size() * ggml_tensor_overhead() + (1 << 16), nullptr, false};
    ggml_context* tensors = ggml_init(params);
    std::mt19937 random(seed);
    std::normal_distribution<float> weight(0.0f, 0.5f / float(size.embedding));
    for (const Shape& shape : shapes) {
        ggml_tensor* tensor = shape.isNorm
                                  ? ggml_new_tensor_1d(tensors, GGML_TYPE_F32, shape.rows)
                                  : ggml_new_tensor_2d(tensors, GGML_TYPE_F32, shape.rows, shape.columns);
        ggml_set_name(tensor, shape.name.c_str());
        auto* values = static_cast<float*>(tensor->data);
        for (int64_t i = 0; i < ggml_nelements(tensor); ++i)
            values[i] = shape.isNorm ? 1.0f : weight(random) * 20.0f;
        if (shape.name == "output.weight") {
            for (int64_t i = 0; i < shape.rows; ++i)
                values[kEndOfTurn * shape.rows + i] *= size.endOfTurnScale;
        }
        gguf_add_tensor(gguf, tensor);
    }
    if (answer == GgufAnswer::TitleAndPoint) scriptAnswer(vocab, size, tensors);
    const bool written = gguf_write_to_file(gguf, path.toLocal8Bit().constData(), false);
    ggml_free(tensors);
    gguf_free(gguf);
    ASSERT_TRUE(written) << path.toStdString();
}

}  // namespace vellis::testing
