#pragma once

#include <QString>

namespace vellis {

// Cleans one speech-recogniser result: the recogniser marks non-speech with bracketed tags such as
// "[BLANK_AUDIO]" or "[ Music ]", which are not words the user said. Whitespace is then collapsed.
QString stripWhisperArtifacts(const QString& text);

}  // namespace vellis
