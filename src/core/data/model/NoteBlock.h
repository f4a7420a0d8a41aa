#pragma once

#include "core/data/model/NoteBlockType.h"

#include <QString>

#include <optional>

namespace vellis {

// A code block's text split into its parts.
struct CodeParts {
    QString code;
    QString language;

    bool operator==(const CodeParts&) const = default;
};

// A bullet read as a task item.
struct TaskItem {
    bool checked = false;
    QString text;

    bool operator==(const TaskItem&) const = default;
};

// One block of a note body.
struct NoteBlock {
    QString id;  // empty when the block came from stored JSON (versions, alternate generations)
    NoteBlockType type = NoteBlockType::paragraph;
    QString text;
    int indent = 0;  // list nesting 0 to 4; for a heading its level, 0 meaning level 2

    bool operator==(const NoteBlock&) const = default;

    // A code block keeps its language on the first line and the code after the first line break.
    static CodeParts splitCode(const QString& text);
    static QString joinCode(const QString& language, const QString& code);

    // "[ ]", "[x]" or "[X]", at most one whitespace character, then a single-line task text.
    static std::optional<TaskItem> asTask(const QString& text);
    static QString setTaskChecked(const QString& text, bool checked);
};

}  // namespace vellis
