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
    int contextLength = 8192;  // the catalogue's largest token budget
    // How readily the model ends its turn: its end-of-turn output weights are scaled by this. At
    // 1 answers run until the context is full, higher values end them after a few dozen words.
    float endOfTurnScale = 1.0f;
};

// Writes a GGUF language model of the llama architecture with random weights: a small
// SentencePiece vocabulary (words, letters and the 256 byte tokens) and a chat template with turn
// markers, so a runtime tokenises, templates and generates with it as with a real model. Its
// answers are random text whose length endOfTurnScale sets. Fails the test when it cannot be
// written.
void writeTinyGgufModel(const QString& path, GgufModelSize size = {}, unsigned seed = 1);

}  // namespace vellis::testing
