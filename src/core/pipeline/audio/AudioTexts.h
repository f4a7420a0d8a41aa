#pragma once

#include <QString>

namespace vellis::audio_texts {

// Title of a note whose recording was kept but not (yet) transcribed.
inline QString voiceNoteTitle() {
    return QStringLiteral("Voice note");
}

}  // namespace vellis::audio_texts
