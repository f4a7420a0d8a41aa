#include "replication/SqlRewriter.h"

#include "base/sqlite/SqlErrors.h"
#include "replication/SqlStatement.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace vellis {

namespace {

const QString kReplicationColumnDefs = QStringLiteral(
    ", is_deleted INTEGER DEFAULT 0, hlc TEXT NOT NULL, node_id TEXT NOT NULL, modified TEXT NOT NULL");

struct Edit {
    int offset;
    int removed;
    QString inserted;
};

// Applied from the end of the text backwards; edits at one offset keep the order they were made in.
QString applyEdits(QString text, const std::vector<Edit>& edits) {
    std::vector<std::size_t> order(edits.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&edits](std::size_t a, std::size_t b) {
        if (edits[a].offset != edits[b].offset) return edits[a].offset > edits[b].offset;
        return a < b;
    });
    for (const std::size_t index : order)
        text.replace(edits[index].offset, edits[index].removed, edits[index].inserted);
    return text;
}

QString placeholder(int number) {
    return QStringLiteral("?%1").arg(number);
}

// Numbers bare placeholders; returns the largest placeholder number in the statement.
int numberTokens(const std::vector<SqlToken>& tokens, std::vector<Edit>& edits) {
    int position = 0;
    int largest = 0;
    for (const SqlToken& token : tokens) {
        if (token.kind != SqlTokenKind::Parameter) continue;
        ++position;
        const int number = token.number > 0 ? token.number : position;
        if (token.number == 0) edits.push_back({token.begin, token.end - token.begin, placeholder(number)});
        largest = std::max(largest, number);
    }
    return largest;
}

QString createTableEdits(const SqlStatement& statement, std::vector<Edit>& edits) {
    edits.push_back({statement.columnDefsEnd, 0, kReplicationColumnDefs});
    return statement.table;
}

}  // namespace

RewrittenSql SqlRewriter::forWrite(const QString& sql, int argCount) {
    const SqlStatement statement = SqlStatement::recognise(sql);
    if (statement.kind == SqlStatementKind::TransactionControl) {
        throw UnsupportedSqlException(
            QStringLiteral("Unsupported statement: %1.\nUse transaction() instead.").arg(statement.text));
    }
    if (statement.defaultValues) {
        throw UnsupportedSqlException(QStringLiteral("Unsupported data source: DEFAULT VALUES"));
    }

    std::vector<Edit> edits;
    const int largestPlaceholder = numberTokens(statement.tokens, edits);
    RewrittenSql result;

    if (statement.kind == SqlStatementKind::Insert || statement.kind == SqlStatementKind::Update ||
        statement.kind == SqlStatementKind::Delete) {
        for (const SqlToken& token : statement.tokens) {
            if (token.kind == SqlTokenKind::NamedParameter) {
                throw UnsupportedSqlException(
                    QStringLiteral("Named parameters are not supported in writes: ") + statement.text);
            }
        }
        // A stamp placeholder must never take the place of a missing caller argument.
        if (largestPlaceholder > argCount) {
            throw UnsupportedSqlException(QStringLiteral("Statement uses ?%1 but %2 arguments were given: %3")
                                              .arg(largestPlaceholder)
                                              .arg(argCount)
                                              .arg(statement.text));
        }
    }

    const QString a = placeholder(argCount + 1);
    const QString b = placeholder(argCount + 2);
    const QString c = placeholder(argCount + 3);
    const QString stampValues = QStringLiteral(", %1, %2, %3").arg(a, b, c);
    const QString stampAssignments = QStringLiteral(", hlc = %1, node_id = %2, modified = %3").arg(a, b, c);

    switch (statement.kind) {
        case SqlStatementKind::CreateTable:
            result.affectedTable = createTableEdits(statement, edits);
            break;
        case SqlStatementKind::Insert:
            edits.push_back({statement.targetColumnsEnd, 0, QStringLiteral(", hlc, node_id, modified")});
            for (int rowEnd : statement.valuesRowEnds) edits.push_back({rowEnd, 0, stampValues});
            if (statement.selectSource) {
                // Wrapping keeps the source whole (compound selects, ORDER BY, LIMIT) and the
                // trailing WHERE lets an upsert clause follow without SQLite's parsing ambiguity.
                edits.push_back({statement.selectSource->first, 0,
                                 QStringLiteral("SELECT *, %1, %2, %3 FROM (").arg(a, b, c)});
                edits.push_back({statement.selectSource->second, 0, QStringLiteral(") WHERE true")});
            }
            for (int setEnd : statement.setListEnds) edits.push_back({setEnd, 0, stampAssignments});
            result.stamp = SqlStamp::Clock;
            result.affectedTable = statement.table;
            break;
        case SqlStatementKind::Update:
            edits.push_back({statement.setListEnds.front(), 0, stampAssignments});
            result.stamp = SqlStamp::Clock;
            result.affectedTable = statement.table;
            break;
        case SqlStatementKind::Delete:
            edits.push_back({statement.deleteVerb.first,
                             statement.deleteVerb.second - statement.deleteVerb.first,
                             QStringLiteral("UPDATE")});
            edits.push_back({statement.deleteTargetEnd, 0,
                             QStringLiteral(" SET is_deleted = %1, hlc = %2, node_id = %3, modified = %4")
                                 .arg(a, b, c, placeholder(argCount + 4))});
            result.stamp = SqlStamp::Tombstone;
            result.affectedTable = statement.table;
            break;
        case SqlStatementKind::TransactionControl:
        case SqlStatementKind::PassThrough:
            break;
    }
    result.sql = applyEdits(statement.text, edits);
    return result;
}

RewrittenSql SqlRewriter::forSchema(const QString& sql) {
    const SqlStatement statement = SqlStatement::recognise(sql);
    if (statement.kind == SqlStatementKind::TransactionControl) {
        throw UnsupportedSqlException(
            QStringLiteral("Unsupported statement: %1.\nUse transaction() instead.").arg(statement.text));
    }
    RewrittenSql result;
    if (statement.kind == SqlStatementKind::CreateTable) {
        std::vector<Edit> edits;
        result.affectedTable = createTableEdits(statement, edits);
        result.sql = applyEdits(statement.text, edits);
    } else {
        result.sql = statement.text;
    }
    return result;
}

QString SqlRewriter::numberPlaceholders(const QString& sql) {
    std::vector<SqlToken> tokens;
    try {
        tokens = tokenizeSql(sql);
    } catch (const UnsupportedSqlException&) {
        return sql;
    }
    std::vector<Edit> edits;
    numberTokens(tokens, edits);
    return applyEdits(sql, edits);
}

}  // namespace vellis
