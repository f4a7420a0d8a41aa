#include "replication/SqlTokenizer.h"

#include "base/sqlite/SqlErrors.h"

namespace vellis {

namespace {

bool isIdentifierStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

bool isIdentifierPart(QChar c) {
    return isIdentifierStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('$');
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

[[noreturn]] void unreadable(const QString& source, const char* reason) {
    throw UnsupportedSqlException(
        QStringLiteral("Unreadable SQL (%1): %2").arg(QLatin1String(reason), source));
}

// Index one past the closing quote; doubled quotes stay inside.
int skipQuoted(const QString& source, int pos, QChar close, const char* what) {
    for (int i = pos + 1; i < source.size(); ++i) {
        if (source.at(i) != close) continue;
        if (close != QLatin1Char(']') && i + 1 < source.size() && source.at(i + 1) == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    unreadable(source, what);
}

}  // namespace

bool SqlToken::isWord(const QString& source, QLatin1StringView word) const {
    return kind == SqlTokenKind::Word && text(source).compare(word, Qt::CaseInsensitive) == 0;
}

bool SqlToken::isPunct(const QString& source, QLatin1StringView punct) const {
    return kind == SqlTokenKind::Punct && text(source) == punct;
}

QString SqlToken::name(const QString& source) const {
    const QStringView raw = text(source);
    if (kind != SqlTokenKind::QuotedName && kind != SqlTokenKind::String) return raw.toString();
    const QString inner = raw.mid(1, raw.size() - 2).toString();
    if (raw.front() == QLatin1Char('[')) return inner;
    const QString quote(raw.front());
    return QString(inner).replace(quote + quote, quote);
}

std::vector<SqlToken> tokenizeSql(const QString& source) {
    std::vector<SqlToken> tokens;
    const int n = source.size();
    int i = 0;
    while (i < n) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < n ? source.at(i + 1) : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < n && source.at(i) != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int close = source.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if ((c == QLatin1Char('x') || c == QLatin1Char('X')) && next == QLatin1Char('\'')) {
            const int end = skipQuoted(source, i + 1, QLatin1Char('\''), "unterminated blob literal");
            tokens.push_back({SqlTokenKind::Blob, i, end});
            i = end;
        } else if (c == QLatin1Char('\'')) {
            const int end = skipQuoted(source, i, QLatin1Char('\''), "unterminated text literal");
            tokens.push_back({SqlTokenKind::String, i, end});
            i = end;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const int end = skipQuoted(source, i, close, "unterminated quoted name");
            tokens.push_back({SqlTokenKind::QuotedName, i, end});
            i = end;
        } else if (isIdentifierStart(c)) {
            int end = i + 1;
            while (end < n && isIdentifierPart(source.at(end))) ++end;
            tokens.push_back({SqlTokenKind::Word, i, end});
            i = end;
        } else if (isDigit(c) || (c == QLatin1Char('.') && isDigit(next))) {
            int end = i + 1;
            if (c == QLatin1Char('0') && (next == QLatin1Char('x') || next == QLatin1Char('X'))) {
                end = i + 2;
                while (end < n && isIdentifierPart(source.at(end))) ++end;
            } else {
                while (end < n) {
                    const QChar d = source.at(end);
                    const bool exponentSign =
                        (d == QLatin1Char('+') || d == QLatin1Char('-')) &&
                        (source.at(end - 1) == QLatin1Char('e') || source.at(end - 1) == QLatin1Char('E'));
                    if (!isDigit(d) && d != QLatin1Char('.') && d != QLatin1Char('_') &&
                        d != QLatin1Char('e') && d != QLatin1Char('E') && !exponentSign) {
                        break;
                    }
                    ++end;
                }
            }
            tokens.push_back({SqlTokenKind::Number, i, end});
            i = end;
        } else if (c == QLatin1Char('?')) {
            int end = i + 1;
            while (end < n && isDigit(source.at(end))) ++end;
            SqlToken token{SqlTokenKind::Parameter, i, end};
            if (end > i + 1) {
                bool ok = false;
                token.number = source.mid(i + 1, end - i - 1).toInt(&ok);
                if (!ok || token.number < 1) unreadable(source, "placeholder number out of range");
            }
            tokens.push_back(token);
            i = end;
        } else if ((c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) &&
                   isIdentifierPart(next)) {
            int end = i + 1;
            while (end < n && isIdentifierPart(source.at(end))) ++end;
            tokens.push_back({SqlTokenKind::NamedParameter, i, end});
            i = end;
        } else {
            static const char* const kTwoCharOperators[] = {
                "||", "<=", ">=", "==", "!=", "<>", "<<", ">>", "->"};
            int end = i + 1;
            for (const char* op : kTwoCharOperators) {
                if (c == QLatin1Char(op[0]) && next == QLatin1Char(op[1])) {
                    end = i + 2;
                    break;
                }
            }
            if (end == i + 2 && c == QLatin1Char('-') && end < n && source.at(end) == QLatin1Char('>')) ++end;
            if (end == i + 1 && !QStringLiteral("(),;.=<>+-*/%&|~!").contains(c)) {
                unreadable(source, "unexpected character");
            }
            tokens.push_back({SqlTokenKind::Punct, i, end});
            i = end;
        }
    }
    return tokens;
}

}  // namespace vellis
