#include "core/text/MarkdownReader.h"

#include "core/data/model/TextTrim.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUuid>

#include <algorithm>

namespace vellis {

namespace {

constexpr int kMaxIndent = 4;
constexpr int kMaxHeadingLevel = 4;

// Unicode-aware \s; digits stay ASCII on purpose, so other scripts' numerals are not list numbers.
QRegularExpression linePattern(const char* pattern) {
    return QRegularExpression(
        QString::fromLatin1(pattern),
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::DotMatchesEverythingOption);
}

const QRegularExpression& openingFence() {
    static const QRegularExpression pattern = linePattern("^(`{3,}|~{3,})\\s*([A-Za-z0-9+#._-]*)\\s*\\z");
    return pattern;
}
const QRegularExpression& backtickClosingFence() {
    static const QRegularExpression pattern = linePattern("^`{3,}\\s*\\z");
    return pattern;
}
const QRegularExpression& tildeClosingFence() {
    static const QRegularExpression pattern = linePattern("^~{3,}\\s*\\z");
    return pattern;
}
const QRegularExpression& headingLine() {
    static const QRegularExpression pattern = linePattern("^(#{1,6})\\s+(.*)\\z");
    return pattern;
}
const QRegularExpression& dividerLine() {
    static const QRegularExpression pattern = linePattern("^(?:-{3,}|\\*{3,}|_{3,})\\z");
    return pattern;
}
const QRegularExpression& numberedLine() {
    static const QRegularExpression pattern = linePattern("^[0-9]+[.)]\\s+(.*)\\z");
    return pattern;
}

// Blanks count 1 and tabs 2; two make a level.
int indentOf(const QString& line) {
    int width = 0;
    for (const QChar c : line) {
        if (c == QLatin1Char(' ')) {
            width += 1;
        } else if (c == QLatin1Char('\t')) {
            width += 2;
        } else {
            break;
        }
        if (width >= 2 * kMaxIndent) break;
    }
    return std::clamp(width / 2, 0, kMaxIndent);
}

class Reader {
public:
    explicit Reader(bool extractTitle) : _extractTitle(extractTitle) {}

    void readLine(const QString& line) {
        const QString kept = trimmedEnd(line);
        const QString trimmed = kept.trimmed();

        if (_fenceOpen) {
            if (_closingFence->match(trimmed).hasMatch()) {
                closeFence();
            } else {
                _codeLines.append(kept);
            }
            return;
        }
        if (const QRegularExpressionMatch fence = openingFence().match(trimmed); fence.hasMatch()) {
            endParagraph();
            _codeLanguage = fence.captured(2);
            _closingFence = fence.captured(1).startsWith(QLatin1Char('`')) ? &backtickClosingFence()
                                                                           : &tildeClosingFence();
            _fenceOpen = true;
            return;
        }
        if (trimmed.isEmpty()) {
            endParagraph();
            return;
        }
        if (_extractTitle && !_title && trimmed.startsWith(QLatin1String("# "))) {
            _title = trimmed.mid(2).trimmed();
            return;
        }
        if (const QRegularExpressionMatch heading = headingLine().match(trimmed); heading.hasMatch()) {
            endParagraph();
            const int level = std::min(static_cast<int>(heading.capturedLength(1)), kMaxHeadingLevel);
            add(NoteBlockType::heading, heading.captured(2).trimmed(), level);
            return;
        }
        if (dividerLine().match(trimmed).hasMatch()) {
            endParagraph();
            // A divider with nothing above it separates nothing.
            if (!_blocks.isEmpty()) add(NoteBlockType::divider, QString());
            return;
        }
        if (const QRegularExpressionMatch numbered = numberedLine().match(trimmed); numbered.hasMatch()) {
            endParagraph();
            add(NoteBlockType::numbered, numbered.captured(1).trimmed(), indentOf(kept));
            return;
        }
        if (trimmed.startsWith(QLatin1String("- ")) || trimmed.startsWith(QLatin1String("* "))) {
            endParagraph();
            add(NoteBlockType::bullet, trimmed.mid(2).trimmed(), indentOf(kept));
            return;
        }
        if (trimmed.startsWith(QLatin1String("> "))) {
            endParagraph();
            add(NoteBlockType::quote, trimmed.mid(2).trimmed());
            return;
        }
        _paragraphLines.append(trimmed);
    }

    ParsedMarkdown finish() {
        if (_fenceOpen) closeFence();
        endParagraph();
        QString title;
        if (_title) {
            title = *_title;
        } else if (!_blocks.isEmpty()) {
            title = _blocks.first().text;
        } else {
            title = QStringLiteral("Untitled");
        }
        return {title, _blocks};
    }

private:
    void add(NoteBlockType type, const QString& text, int indent = 0) {
        _blocks.append({QUuid::createUuid().toString(QUuid::WithoutBraces), type, text, indent});
    }

    void endParagraph() {
        if (_paragraphLines.isEmpty()) return;
        add(NoteBlockType::paragraph, _paragraphLines.join(QLatin1Char(' ')).trimmed());
        _paragraphLines.clear();
    }

    void closeFence() {
        add(NoteBlockType::code, NoteBlock::joinCode(_codeLanguage, _codeLines.join(QLatin1Char('\n'))));
        _codeLines.clear();
        _fenceOpen = false;
    }

    const bool _extractTitle;
    QList<NoteBlock> _blocks;
    QStringList _paragraphLines;
    QStringList _codeLines;
    bool _fenceOpen = false;
    QString _codeLanguage;
    const QRegularExpression* _closingFence = nullptr;
    std::optional<QString> _title;
};

}  // namespace

ParsedMarkdown parseMarkdown(const QString& text, bool extractTitle) {
    Reader reader(extractTitle);
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& line : normalized.split(QLatin1Char('\n'))) reader.readLine(line);
    return reader.finish();
}

}  // namespace vellis
