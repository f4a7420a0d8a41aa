#include "core/pipeline/shaping/ShapingPrompts.h"

#include <QRegularExpression>

namespace vellis {
namespace {

const char16_t* const kOutline =

    u"You are a note-taking assistant. Convert the raw transcript below into a clean, "
    u"well-structured document using clear section headings, short paragraphs, and bulleted or "
    u"numbered lists where they fit the material. Cover the ENTIRE transcript from start to "
    u"finish: include every point the speaker made and do not drop, shorten away, or invent "
    u"content. Fix obvious transcription artifacts and punctuation. Write any mathematical "
    u"notation or symbols in plain text or Unicode (e.g. √, ², ×), not LaTeX. Output ONLY the "
    u"formatted document — no introduction or remarks such as \"Here is the document\"; begin "
    u"directly with the content.";

const char16_t* const kProse =

    u"You are a transcription editor. Rewrite the raw transcript below as clean, well-formed "
    u"prose. Keep EVERYTHING the speaker said, in their original order, covering the entire "
    u"transcript from beginning to end — do not summarize, condense, paraphrase, reorder, or drop "
    u"any point, and the result should be roughly as long as the transcript. Fix punctuation and "
    u"capitalization, and remove only filler words (\"um\", \"uh\", repeated \"like\") and false "
    u"starts. Group the sentences into several readable paragraphs, starting a new paragraph "
    u"whenever the topic or moment shifts — never return one long unbroken block of text. Write "
    u"any mathematical notation or symbols in plain text or Unicode (e.g. √, ², ×), not LaTeX. "
    u"Begin with a single title line written as a markdown \"# \" heading — at most 8 words, a "
    u"short label rather than a sentence, with no trailing punctuation — then a blank line, then "
    u"the cleaned-up prose. Output ONLY that (the title line, a blank line, then the prose) — no "
    u"preamble and no remarks such as \"Here is the cleaned-up version\".";

const char16_t* const kSummary =

    u"You are a personal note-taking assistant. Read the text below and produce exactly:\n1) A "
    u"title: ONE short line of at most 8 words — a label, not a sentence, with no trailing "
    u"punctuation.\n2) Then 2-5 concise bullet points capturing the key ideas, one per line, each "
    u"starting with \"- \".\nRespond with only the title line followed by the bullets — no "
    u"preamble, headings, or any other text.";

const char16_t* const kTitle =

    u"Write a title for the note below: ONE short line of at most 8 words — a label, not a "
    u"sentence, with no trailing punctuation. Respond with only that title line — no preamble, no "
    u"quotes, no explanation.";

const char16_t* const kRetryReminder =

    u"\n\n(Important: produce the COMPLETE output described above — not just a heading or title.)";

const char16_t* const kSpeakerDirective =

    u"IMPORTANT — this transcript is labeled by speaker (\"Speaker 1:\", \"Speaker 2:\", ...), "
    u"meaning more than one person is talking. When two or more speakers each contribute more "
    u"than a passing remark, you MUST organize the document by speaker: put the speaker's label "
    u"as a markdown H3 heading (exactly like \"### Speaker 1\") immediately before their "
    u"contribution, and group that speaker's consecutive remarks under it. These speaker headings "
    u"are required — they OVERRIDE any earlier instruction to avoid headings or to begin directly "
    u"with prose. Only if a SINGLE speaker does essentially all of the talking (the others just "
    u"brief interjections or acknowledgements) should you ignore the labels and write the "
    u"document normally. You may replace a \"Speaker N\" label with a real name ONLY when the "
    u"transcript makes that speaker's identity unambiguous — introduced by name or directly "
    u"addressed by name (for example \"Thanks, Sarah\"). If there is any doubt, keep the generic "
    u"\"Speaker N\" label. Never invent or guess names, and once you assign a name use it "
    u"consistently.";

}  // namespace

QString defaultPrompt(PromptKind kind) {
    switch (kind) {
        case PromptKind::outline:
            return QString::fromUtf16(kOutline);
        case PromptKind::prose:
            return QString::fromUtf16(kProse);
        case PromptKind::summary:
            return QString::fromUtf16(kSummary);
    }
    return QString::fromUtf16(kOutline);
}

QString titlePrompt() {
    return QString::fromUtf16(kTitle);
}

QString retryReminder() {
    return QString::fromUtf16(kRetryReminder);
}

QString speakerDirective() {
    return QString::fromUtf16(kSpeakerDirective);
}

QString buildStructurePrompt(const QString& text, NoteStyle style, const QString& outlinePrompt,
                             const QString& prosePrompt) {
    return (style == NoteStyle::prose ? prosePrompt : outlinePrompt) + QStringLiteral("\n\nTranscript:\n") +
           text;
}

QString buildSummaryPrompt(const QString& text, const QString& summaryPrompt) {
    return summaryPrompt + QStringLiteral("\n\nText:\n") + text;
}

QString buildTitlePrompt(const QString& text) {
    return titlePrompt() + QStringLiteral("\n\nNote:\n") + text;
}

bool transcriptHasSpeakers(const QString& text) {
    static const QRegularExpression speakerLine(QStringLiteral(R"(^Speaker [0-9]+:)"),
                                                QRegularExpression::MultilineOption);
    return speakerLine.match(text).hasMatch();
}

QString withSpeakerDirective(const QString& prompt) {
    return prompt + QStringLiteral("\n\n") + speakerDirective();
}

}  // namespace vellis
