#pragma once

#include <QString>

namespace vellis::testing {

// The sizes of a generated whisper.cpp model. The vocabulary is always the standard multilingual
// one of 51,865 tokens, so the recogniser detects a language as it does with real models.
struct WhisperModelSize {
    int audioState = 64;
    int audioHeads = 2;
    int audioLayers = 2;
    int textState = 64;
    int textHeads = 2;
    int textLayers = 2;
    int textContext = 128;  // also bounds the tokens one 30-second window can produce

    // The dimensions of the published "tiny" and "base" models.
    static WhisperModelSize standardTiny() { return {384, 6, 4, 384, 6, 4, 448}; }
    static WhisperModelSize standardBase() { return {512, 8, 6, 512, 8, 6, 448}; }
};

// What a generated model answers to any audio.
enum class WhisperAnswer {
    // Two words, confidently, then the end: the recogniser accepts the first try and never falls
    // back to sampling at higher temperatures, so tests run quickly.
    TwoWords,
    // Whatever its random weights say, up to the window's token limit.
    Random,
};

// Writes a whisper.cpp model file with random weights in the loader's layout: magic, the eleven
// hyper-parameters, mel filters, vocabulary and named tensors, matrices in 16-bit floats. It
// transcribes anything into some non-empty text. Fails the test when it cannot be written.
void writeTinyWhisperModel(const QString& path, WhisperModelSize size = {},
                           WhisperAnswer answer = WhisperAnswer::TwoWords, unsigned seed = 1);

}  // namespace vellis::testing
