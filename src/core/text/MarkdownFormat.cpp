#include "core/text/MarkdownFormat.h"

#include <QList>

namespace vellis {

namespace {

MarkdownEdit wrap(const QString& text, int start, int end, const QString& marker) {
    const int length = static_cast<int>(marker.size());
    QString result = text.left(start) + marker + text.mid(start, end - start) + marker + text.mid(end);
    return {result, {start + length, end + length}};
}

MarkdownEdit prefixLines(const QString& text, int start, int end, const QString& prefix) {
    const int firstLineStart =
        start == 0 ? 0 : static_cast<int>(text.lastIndexOf(QLatin1Char('\n'), start - 1)) + 1;
    QList<int> lineStarts{firstLineStart};
    for (int i = firstLineStart; i < end; ++i) {
        if (text.at(i) == QLatin1Char('\n')) lineStarts.append(i + 1);
    }

    QString result = text;
    for (auto it = lineStarts.crbegin(); it != lineStarts.crend(); ++it) result.insert(*it, prefix);

    const int length = static_cast<int>(prefix.size());
    const auto startsBefore =
        std::count_if(lineStarts.cbegin(), lineStarts.cend(), [&](int at) { return at <= start; });
    return {result,
            {start + length * static_cast<int>(startsBefore),
             end + length * static_cast<int>(lineStarts.size())}};
}

}  // namespace

MarkdownEdit applyMarkdownFormat(const QString& text, TextSelection selection, MarkdownFormat format) {
    const int length = static_cast<int>(text.size());
    int start = selection.start();
    int end = selection.end();
    if (start < 0 || end < 0) {
        start = length;
        end = length;
    }
    // A selection left over from a longer text must not reach past the end.
    start = std::min(start, length);
    end = std::min(end, length);

    switch (format) {
        case MarkdownFormat::bold:
            return wrap(text, start, end, QStringLiteral("**"));
        case MarkdownFormat::italic:
            return wrap(text, start, end, QStringLiteral("*"));
        case MarkdownFormat::heading:
            return prefixLines(text, start, end, QStringLiteral("## "));
        case MarkdownFormat::bullet:
            return prefixLines(text, start, end, QStringLiteral("- "));
        case MarkdownFormat::quote:
            return prefixLines(text, start, end, QStringLiteral("> "));
    }
    return {text, {start, end}};
}

}  // namespace vellis
