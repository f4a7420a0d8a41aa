#include "core/text/FindReplace.h"

namespace vellis {

namespace {

// Unlike QString::count, which also counts overlapping matches ("aa" occurs 3 times in "aaaa"),
// this counts exactly the occurrences it replaces.
class Replacer {
public:
    Replacer(const QString& find, const QString& replace) : _find(find), _replace(replace) {}

    QString operator()(const QString& text) {
        QString out;
        qsizetype from = 0;
        for (qsizetype at = text.indexOf(_find, from, Qt::CaseSensitive); at >= 0;
             at = text.indexOf(_find, from, Qt::CaseSensitive)) {
            out += QStringView(text).mid(from, at - from);
            out += _replace;
            from = at + _find.size();
            ++_count;
        }
        if (from == 0) return text;
        out += QStringView(text).mid(from);
        return out;
    }

    void apply(QList<NoteBlock>& blocks) {
        for (NoteBlock& block : blocks) block.text = (*this)(block.text);
    }

    void apply(QStringList& lines) {
        for (QString& line : lines) line = (*this)(line);
    }

    int count() const { return _count; }

private:
    const QString& _find;
    const QString& _replace;
    int _count = 0;
};

}  // namespace

NoteReplacement replaceInNote(const Note& note, const QString& find, const QString& replace) {
    NoteReplacement result{0, note.title, note.blocks, note.summary, note.altGeneration, note.rawTranscript};
    if (find.isEmpty()) return result;

    Replacer replacer(find, replace);
    result.title = replacer(result.title);
    replacer.apply(result.blocks);
    replacer.apply(result.summary);
    if (result.altGeneration) {
        result.altGeneration->title = replacer(result.altGeneration->title);
        replacer.apply(result.altGeneration->blocks);
        replacer.apply(result.altGeneration->summary);
    }
    if (result.rawTranscript) result.rawTranscript = replacer(*result.rawTranscript);
    result.count = replacer.count();
    return result;
}

int countInNote(const Note& note, const QString& find) {
    if (find.isEmpty()) return 0;
    return replaceInNote(note, find, find).count;
}

}  // namespace vellis
