#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace vellis {

// A microphone start failure the capture recognises, with what to tell the user.
struct MicStartFailure {
    QString title;
    QString message;

    bool operator==(const MicStartFailure&) const = default;
};

// The failure the text of a start error names: "No microphone found" for a missing input or an
// impossible format conversion, "Microphone unavailable" for an input that would not open. None
// for anything else (the caller shows its generic start failure).
std::optional<MicStartFailure> classifyMicStartFailure(const QString& errorText);
// The same for a thrown error: a PlatformException reads as its message, a line break and its
// details; anything else as its text.
std::optional<MicStartFailure> classifyMicStartFailure(const std::exception_ptr& error);

// The text a start error is classified by, as classifyMicStartFailure reads it.
QString micFailureText(const std::exception_ptr& error);

}  // namespace vellis
