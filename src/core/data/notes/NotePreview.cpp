#include "core/data/notes/NotePreview.h"

#include "core/data/notes/NoteStoreTexts.h"

#include <QRegularExpression>

#include <algorithm>

namespace vellis {

namespace {

QString previewSource(const QList<NoteBlock>& blocks) {
    const auto paragraph = std::find_if(blocks.begin(), blocks.end(), [](const NoteBlock& block) {
        return block.type == NoteBlockType::paragraph;
    });
    if (paragraph != blocks.end()) return paragraph->text;
    return blocks.isEmpty() ? QString() : blocks.front().text;
}

}  // namespace

QString notePreview(const QList<NoteBlock>& blocks) {
    static const QRegularExpression taskMarker(QStringLiteral("\\A\\[[ xX]\\]\\s*"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression markup(QStringLiteral("[*#>_]"));

    QString text = previewSource(blocks);
    text.remove(taskMarker);
    text.remove(markup);
    text = text.trimmed();
    if (text.size() <= kNotePreviewLength) return text;

    int cut = kNotePreviewLength;
    // Never keep half of a surrogate pair: the stored text would hold an invalid character.
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + notetexts::kEllipsis;
}

}  // namespace vellis
