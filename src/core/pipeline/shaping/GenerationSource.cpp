#include "core/pipeline/shaping/GenerationSource.h"

namespace vellis {
namespace {

QString joinedBlockTexts(const QStringList& blockTexts) {
    QStringList kept;
    for (const QString& text : blockTexts) {
        if (!text.trimmed().isEmpty()) kept.append(text);
    }
    return kept.join(QStringLiteral("\n\n"));
}

}  // namespace

QString generationSource(const ShapedRendition& current, const std::optional<ShapedRendition>& alternate,
                         NoteStyle targetStyle, const QString& transcript) {
    if (targetStyle == NoteStyle::Prose) return transcript;
    if (current.style == NoteStyle::Prose) return joinedBlockTexts(current.blockTexts);
    if (alternate && alternate->style == NoteStyle::Prose) return joinedBlockTexts(alternate->blockTexts);
    return transcript;
}

}  // namespace vellis
