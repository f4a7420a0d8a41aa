#pragma once

#include <QString>

namespace vellis::testing {

// The sizes of a generated llama-architecture language model.
struct GgufModelSize {
    int embedding = 64;
    int layers = 2;
    int heads = 4;
    int kvHeads = 2;
    int feedForward = 128;
    int contextLength = 2048;
};

// Writes a GGUF language model of the llama architecture with random weights: a small
// SentencePiece vocabulary (words, letters and the 256 byte tokens) and a chat template with turn
// markers, so a runtime tokenises, templates and generates with it as with a real model. Its
// answers are random text that rarely ends before the context is full. Fails the test when it
// cannot be written.
void writeTinyGgufModel(const QString& path, GgufModelSize size = {}, unsigned seed = 1);

}  // namespace vellis::testing
