#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace vellis {

enum class SqlTokenKind {
    Word,        // keyword or bare identifier
    QuotedName,  // "name", `name` or [name]
    String,      // 'text'
    Number,
    Blob,            // x'00ff'
    Parameter,       // ? or ?N
    NamedParameter,  // :name, @name, $name
    Punct,           // operators, parentheses, commas, semicolons
};

struct SqlToken {
    SqlTokenKind kind;
    int begin;       // offset in the source text
    int end;         // one past the last character
    int number = 0;  // ?N: N; ?: 0

    QStringView text(const QString& source) const { return QStringView(source).mid(begin, end - begin); }
    bool isWord(const QString& source, QLatin1StringView word) const;
    bool isPunct(const QString& source, QLatin1StringView punct) const;
    // The identifier it names, quotes removed and doubled quotes undone.
    QString name(const QString& source) const;
};

// Splits SQL into tokens, dropping whitespace and comments. Throws UnsupportedSqlException on an
// unterminated literal or quoted name, or a character SQLite would not accept.
std::vector<SqlToken> tokenizeSql(const QString& source);

}  // namespace vellis
