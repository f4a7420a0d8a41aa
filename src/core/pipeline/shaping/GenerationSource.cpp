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
    if (targetStyle == NoteStyle::prose) return transcript;
    if (current.style == NoteStyle::prose) return joinedBlockTexts(current.blockTexts);
    if (alternate && alternate->style == NoteStyle::prose) return joinedBlockTexts(alternate->blockTexts);
    return transcript;
}

}  // namespace vellis
