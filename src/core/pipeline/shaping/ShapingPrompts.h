#pragma once

#include "core/data/model/NoteStyle.h"

#include <QString>

namespace vellis {

// The prompts the user may edit; the prompt settings fall back to the defaults below.
enum class PromptKind { outline, prose, summary };

QString defaultPrompt(PromptKind kind);
// The fixed title prompt, not editable.
QString titlePrompt();
// Appended to a prompt from the second attempt on.
QString retryReminder();
// Asks for a document organised by speaker; used when the transcript is labelled by speaker.
QString speakerDirective();

// The style's prompt + "\n\nTranscript:\n" + text.
QString buildStructurePrompt(const QString& text, NoteStyle style, const QString& outlinePrompt,
                             const QString& prosePrompt);
// The summary prompt + "\n\nText:\n" + text.
QString buildSummaryPrompt(const QString& text, const QString& summaryPrompt);
// The title prompt + "\n\nNote:\n" + text.
QString buildTitlePrompt(const QString& text);

// Whether some line starts with "Speaker", a blank, digits and ":".
bool transcriptHasSpeakers(const QString& text);
QString withSpeakerDirective(const QString& prompt);

}  // namespace vellis
