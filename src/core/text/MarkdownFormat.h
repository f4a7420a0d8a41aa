#pragma once

#include <QString>

#include <algorithm>

namespace vellis {

// The buttons of the Markdown editor's format bar.
enum class MarkdownFormat { bold, italic, heading, bullet, quote };

// An editor selection in UTF-16 offsets. Not directional: start is the smaller end. A negative
// offset means there is no selection.
struct TextSelection {
    int base = -1;
    int extent = -1;

    int start() const { return std::min(base, extent); }
    int end() const { return std::max(base, extent); }

    bool operator==(const TextSelection&) const = default;
};

struct MarkdownEdit {
    QString text;
    TextSelection selection;

    bool operator==(const MarkdownEdit&) const = default;
};

// Bold and italic wrap the selection in markers and keep the same text selected; heading, bullet
// and quote prefix every selected line. Applying a button again adds its markers again.
MarkdownEdit applyMarkdownFormat(const QString& text, TextSelection selection, MarkdownFormat format);

}  // namespace vellis
