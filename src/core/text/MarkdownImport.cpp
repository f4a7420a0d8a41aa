#include "core/text/MarkdownImport.h"

#include "core/text/MarkdownReader.h"

#include <utility>

namespace vellis {

namespace {

bool hasTitleLine(const QString& text) {
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        qsizetype start = 0;
        while (start < line.size() && line.at(start).isSpace()) ++start;
        if (line.mid(start).startsWith(QLatin1String("# "))) return true;
    }
    return false;
}

}  // namespace

ImportedNote markdownImportNote(const QString& notebookId, const QString& text,
                                const std::optional<QString>& folderId, const QString& fallbackTitle,
                                std::optional<double> position) {
    ParsedMarkdown parsed = parseMarkdown(text, /*extractTitle=*/true);
    const QString fallback = fallbackTitle.trimmed();
    const QString title = !hasTitleLine(text) && !fallback.isEmpty() ? fallback : parsed.title;
    return {notebookId, folderId, title, NoteStyle::prose, std::move(parsed.blocks), position};
}

QCoro::Task<QString> importMarkdown(ImportedNoteWriter& writer, QString notebookId, QString text,
                                    std::optional<QString> folderId, QString fallbackTitle,
                                    std::optional<double> position) {
    co_return co_await writer.createImportedNote(
        markdownImportNote(notebookId, text, folderId, fallbackTitle, position));
}

}  // namespace vellis
