#pragma once

// How the program and its model-load checker ("vellis-model-probe") talk. The program starts the
// checker with exactly two arguments, the kind of model and the absolute path of its file; the
// checker loads the file with the program's own loader and writes one answer line on its standard
// output. A loader that aborts ends the checker's process, never the program's.
namespace vellis::model_probe {

inline constexpr char programName[] = "vellis-model-probe";

// The first argument.
inline constexpr char speechKind[] = "speech";
inline constexpr char languageKind[] = "language";

// The answer: the loaded line with exit status 0, or the refused prefix and the reason with exit
// status 1. Exit status 2 is a wrong call.
inline constexpr char loadedLine[] = "vellis-model-probe: loaded";
inline constexpr char refusedPrefix[] = "vellis-model-probe: refused: ";
inline constexpr int refusedStatus = 1;
inline constexpr int usageStatus = 2;

// The context the checker opens a language model with: enough to build its compute graph, small
// enough to need little memory.
inline constexpr int languageProbeTokens = 256;

}  // namespace vellis::model_probe
