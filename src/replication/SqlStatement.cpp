#include "replication/SqlStatement.h"

#include "base/sqlite/SqlErrors.h"

#include <initializer_list>

namespace vellis {

namespace {

using Kind = SqlStatementKind;

// A cursor over the tokens of one statement. Only the statement shapes the note store sends are
// read; anything else is refused rather than guessed at.
class Reader {
public:
    explicit Reader(SqlStatement& statement)
        : _s(statement), _tokens(statement.tokens), _text(statement.text) {}

    void read() {
        _pos = 0;
        if (word("WITH")) skipWithClause();
        if (atEnd()) refuse("empty statement");
        if (word("SELECT") || word("VALUES") || word("PRAGMA") || word("ALTER") || word("DROP") ||
            word("EXPLAIN")) {
            _s.kind = Kind::PassThrough;
        } else if (word("BEGIN") || word("COMMIT") || word("END") || word("ROLLBACK") || word("SAVEPOINT") ||
                   word("RELEASE")) {
            _s.kind = Kind::TransactionControl;
        } else if (word("INSERT") || word("REPLACE")) {
            readInsert();
        } else if (word("UPDATE")) {
            readUpdate();
        } else if (word("DELETE")) {
            readDelete();
        } else if (word("CREATE")) {
            readCreate();
        } else {
            throw UnsupportedSqlException(QStringLiteral("Statement kind not supported here: ") + _text);
        }
    }

private:
    [[noreturn]] void refuse(const QString& reason) const {
        throw UnsupportedSqlException(
            QStringLiteral("Unreadable write statement (%1): %2").arg(reason, _text));
    }

    bool atEnd() const { return _pos >= int(_tokens.size()); }
    const SqlToken& token(int i) const { return _tokens[size_t(i)]; }
    bool word(const char* w, int offset = 0) const {
        const int i = _pos + offset;
        return i < int(_tokens.size()) && token(i).isWord(_text, QLatin1StringView(w));
    }
    bool punct(const char* p, int offset = 0) const {
        const int i = _pos + offset;
        return i < int(_tokens.size()) && token(i).isPunct(_text, QLatin1StringView(p));
    }
    bool isName(int i) const {
        if (i >= int(_tokens.size())) return false;
        const SqlTokenKind k = token(i).kind;
        return k == SqlTokenKind::Word || k == SqlTokenKind::QuotedName || k == SqlTokenKind::String;
    }
    void expectWord(const char* w) {
        if (!word(w)) refuse(QStringLiteral("expected %1").arg(QLatin1String(w)));
        ++_pos;
    }
    QString expectName(const char* what) {
        if (!isName(_pos)) refuse(QStringLiteral("expected %1").arg(QLatin1String(what)));
        return token(_pos++).name(_text);
    }
    int startOf(int i) const { return token(i).begin; }
    int endOf(int i) const { return token(i).end; }

    // From an opening "(", the index just past its matching ")".
    int skipParens(int i) const {
        int depth = 0;
        for (; i < int(_tokens.size()); ++i) {
            if (token(i).isPunct(_text, QLatin1StringView("("))) ++depth;
            if (token(i).isPunct(_text, QLatin1StringView(")")) && --depth == 0) return i + 1;
        }
        refuse(QStringLiteral("unbalanced parentheses"));
    }

    // Index of the first token at nesting depth 0 (from _pos) that is one of the stop words, or the end.
    int findTopLevel(std::initializer_list<const char*> stopWords) const {
        int i = _pos;
        while (i < int(_tokens.size())) {
            if (token(i).isPunct(_text, QLatin1StringView("("))) {
                i = skipParens(i);
                continue;
            }
            if (token(i).isPunct(_text, QLatin1StringView(")")))
                refuse(QStringLiteral("unbalanced parentheses"));
            const bool afterDistinct = i > 0 && token(i - 1).isWord(_text, QLatin1StringView("DISTINCT"));
            for (const char* stop : stopWords) {
                if (!token(i).isWord(_text, QLatin1StringView(stop))) continue;
                if (afterDistinct && qstrcmp(stop, "FROM") == 0) continue;  // IS [NOT] DISTINCT FROM
                if (qstrcmp(stop, "ON") == 0 &&
                    !(i + 1 < int(_tokens.size()) &&
                      token(i + 1).isWord(_text, QLatin1StringView("CONFLICT")))) {
                    continue;
                }
                return i;
            }
            ++i;
        }
        return i;
    }

    void skipWithClause() {
        ++_pos;  // WITH
        if (word("RECURSIVE")) ++_pos;
        for (;;) {
            expectName("common table name");
            if (punct("(")) _pos = skipParens(_pos);
            expectWord("AS");
            if (word("NOT")) ++_pos;
            if (word("MATERIALIZED")) ++_pos;
            if (!punct("(")) refuse(QStringLiteral("expected ( after AS"));
            _pos = skipParens(_pos);
            if (!punct(",")) break;
            ++_pos;
        }
    }

    // [schema "."] table
    void readTableName() {
        _s.table = expectName("table name");
        if (punct(".")) {
            ++_pos;
            _s.table = expectName("table name");
        }
    }

    // [AS alias] [INDEXED BY index | NOT INDEXED]
    void skipAliasAndIndexHint() {
        if (word("AS")) {
            ++_pos;
            expectName("alias");
        }
        if (word("INDEXED")) {
            ++_pos;
            expectWord("BY");
            expectName("index name");
        } else if (word("NOT") && word("INDEXED", 1)) {
            _pos += 2;
        }
    }

    // Assignments "column = expr" or "(a, b) = expr", up to the first top-level stop word.
    // Returns the offset after the last assignment.
    int readSetList(std::initializer_list<const char*> stopWords) {
        const int end = findTopLevel(stopWords);
        if (end == _pos) refuse(QStringLiteral("empty SET list"));
        bool expectTarget = true;
        while (_pos < end) {
            if (expectTarget) {
                if (punct("(")) {
                    ++_pos;
                    while (!punct(")")) {
                        _s.writtenColumns << expectName("column name");
                        if (punct(",")) ++_pos;
                    }
                    ++_pos;
                } else {
                    _s.writtenColumns << expectName("column name");
                }
                if (!punct("=")) refuse(QStringLiteral("expected = in SET list"));
                expectTarget = false;
            } else if (punct("(")) {
                _pos = skipParens(_pos);
                continue;
            } else if (punct(",")) {
                expectTarget = true;
            }
            ++_pos;
        }
        if (expectTarget) refuse(QStringLiteral("SET list ends with a comma"));
        return endOf(end - 1);
    }

    void readInsert() {
        if (word("INSERT")) {
            ++_pos;
            if (word("OR")) _pos += 2;
        } else {
            ++_pos;  // REPLACE
        }
        expectWord("INTO");
        readTableName();
        if (word("AS")) {
            ++_pos;
            expectName("alias");
        }
        _s.kind = Kind::Insert;
        if (word("DEFAULT") && word("VALUES", 1)) {
            _s.defaultValues = true;
            _pos += 2;
            return;
        }
        if (!punct("(")) refuse(QStringLiteral("INSERT without a column list"));
        const int close = skipParens(_pos) - 1;
        ++_pos;
        while (_pos < close) {
            _s.writtenColumns << expectName("column name");
            if (_pos < close && !punct(",")) refuse(QStringLiteral("expected , in column list"));
            if (_pos < close) ++_pos;
        }
        _s.targetColumnsEnd = startOf(close);
        _pos = close + 1;

        if (word("VALUES")) {
            ++_pos;
            for (;;) {
                if (!punct("(")) refuse(QStringLiteral("expected ( in VALUES"));
                _pos = skipParens(_pos);
                _s.valuesRowEnds.push_back(startOf(_pos - 1));
                if (!punct(",")) break;
                ++_pos;
            }
        } else if (word("SELECT") || word("WITH")) {
            const int begin = _pos;
            _pos = findTopLevel({"ON", "RETURNING"});
            _s.selectSource = std::make_pair(startOf(begin), endOf(_pos - 1));
        } else if (word("DEFAULT")) {
            refuse(QStringLiteral("DEFAULT VALUES after a column list"));
        } else {
            refuse(QStringLiteral("expected VALUES or SELECT"));
        }
        readUpsertsAndReturning();
    }

    void readUpsertsAndReturning() {
        while (word("ON") && word("CONFLICT", 1)) {
            _pos += 2;
            if (punct("(")) _pos = skipParens(_pos);
            if (word("WHERE")) {
                ++_pos;
                _pos = findTopLevel({"DO"});
            }
            expectWord("DO");
            if (word("NOTHING")) {
                ++_pos;
            } else {
                expectWord("UPDATE");
                expectWord("SET");
                _s.setListEnds.push_back(readSetList({"WHERE", "ON", "RETURNING"}));
                if (word("WHERE")) {
                    ++_pos;
                    _pos = findTopLevel({"ON", "RETURNING"});
                }
            }
        }
        if (!atEnd() && !word("RETURNING")) refuse(QStringLiteral("unexpected text after the rows"));
    }

    void readUpdate() {
        ++_pos;
        if (word("OR")) _pos += 2;
        readTableName();
        skipAliasAndIndexHint();
        expectWord("SET");
        _s.kind = Kind::Update;
        _s.setListEnds.push_back(readSetList({"FROM", "WHERE", "RETURNING", "ORDER", "LIMIT"}));
    }

    void readDelete() {
        const int begin = _pos;
        ++_pos;
        expectWord("FROM");
        _s.deleteVerb = {startOf(begin), endOf(_pos - 1)};
        readTableName();
        skipAliasAndIndexHint();
        _s.deleteTargetEnd = endOf(_pos - 1);
        _s.kind = Kind::Delete;
        if (!atEnd() && !word("WHERE") && !word("RETURNING") && !word("ORDER") && !word("LIMIT")) {
            refuse(QStringLiteral("unexpected text after the table"));
        }
    }

    void readCreate() {
        ++_pos;
        if (word("INDEX") || (word("UNIQUE") && word("INDEX", 1)) || (word("VIRTUAL") && word("TABLE", 1))) {
            _s.kind = Kind::PassThrough;
            return;
        }
        if (word("TEMP") || word("TEMPORARY")) ++_pos;
        if (!word("TABLE"))
            throw UnsupportedSqlException(QStringLiteral("Statement kind not supported here: ") + _text);
        ++_pos;
        if (word("IF")) {
            ++_pos;
            expectWord("NOT");
            expectWord("EXISTS");
        }
        readTableName();
        _s.kind = Kind::CreateTable;
        if (!punct("(")) refuse(QStringLiteral("CREATE TABLE without column definitions"));
        const int close = skipParens(_pos) - 1;
        ++_pos;
        int lastColumnEnd = -1;
        bool seenConstraint = false;
        while (_pos < close) {
            const bool isConstraint =
                word("CONSTRAINT") || word("PRIMARY") || word("UNIQUE") || word("CHECK") || word("FOREIGN");
            if (isConstraint) {
                seenConstraint = true;
            } else {
                if (seenConstraint) refuse(QStringLiteral("column definition after a table constraint"));
                _s.writtenColumns << expectName("column name");
            }
            while (_pos < close && !punct(",")) _pos = punct("(") ? skipParens(_pos) : _pos + 1;
            if (!isConstraint) lastColumnEnd = _pos;
            if (_pos < close) ++_pos;
        }
        if (lastColumnEnd < 0) refuse(QStringLiteral("CREATE TABLE without columns"));
        _s.columnDefsEnd = endOf(lastColumnEnd - 1);
        _pos = close + 1;
    }

    SqlStatement& _s;
    const std::vector<SqlToken>& _tokens;
    const QString& _text;
    int _pos = 0;
};

const QStringList kReplicationColumns = {QStringLiteral("is_deleted"), QStringLiteral("hlc"),
                                         QStringLiteral("node_id"), QStringLiteral("modified")};

}  // namespace

SqlStatement SqlStatement::recognise(const QString& sql) {
    std::vector<SqlToken> all = tokenizeSql(sql);
    size_t count = 0;
    while (count < all.size() && !all[count].isPunct(sql, QLatin1StringView(";"))) ++count;
    for (size_t i = count; i < all.size(); ++i) {
        if (!all[i].isPunct(sql, QLatin1StringView(";"))) {
            throw UnsupportedSqlException(QStringLiteral("Only one statement may be run at a time: ") + sql);
        }
    }

    SqlStatement statement;
    if (count == 0) throw UnsupportedSqlException(QStringLiteral("Empty statement: ") + sql);
    const int begin = all.front().begin;
    const int end = all[count - 1].end;
    statement.text = sql.mid(begin, end - begin);
    statement.tokens.assign(all.begin(), all.begin() + qsizetype(count));
    for (SqlToken& token : statement.tokens) {
        token.begin -= begin;
        token.end -= begin;
    }
    Reader(statement).read();

    if (statement.isWrite()) {
        for (const QString& column : statement.writtenColumns) {
            if (kReplicationColumns.contains(column, Qt::CaseInsensitive)) {
                throw UnsupportedSqlException(
                    QStringLiteral("Replication columns are written by the replication layer only (%1): %2")
                        .arg(column, statement.text));
            }
        }
    }
    return statement;
}

}  // namespace vellis
