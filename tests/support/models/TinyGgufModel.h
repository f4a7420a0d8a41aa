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

// What a generated language model answers.
enum class GgufAnswer {
    // Random text, as long as endOfTurnScale lets it run.
    Random,
    // Whatever it is asked, "meeting plan", a line break and "- we will ship the beta and fix login
    // today", then the end of its turn: a title line and one point, long enough to be taken at the
    // first try, so that shaping, summaries and titles all have something to read. Its layers add
    // nothing; each token's embedding picks the next one.
    TitleAndPoint,
};

// Writes a GGUF language model of the llama architecture: a small SentencePiece vocabulary (words,
// letters and the 256 byte tokens) and a chat template with turn markers, so a runtime tokenises,
// templates and generates with it as with a real model. Its weights are random unless the answer
// is a fixed one. Fails the test when it cannot be written.
// A fault written into a generated model on purpose.
enum class GgufDefect {
    none,
    // One vocabulary string twice: well-formed GGUF, but llama.cpp's loader asserts on it and
    // ends the process.
    duplicateVocabularyString,
};

void writeTinyGgufModel(const QString& path, GgufModelSize size = {}, unsigned seed = 1,
                        GgufAnswer answer = GgufAnswer::Random, GgufDefect defect = GgufDefect::none);

}  // namespace vellis::testing
