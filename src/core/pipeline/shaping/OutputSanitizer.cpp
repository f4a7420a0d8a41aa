#include "core/pipeline/shaping/OutputSanitizer.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <utility>

namespace vellis {
namespace {

using Match = QRegularExpressionMatch;

// Patterns with \s use Unicode white space, as trimming does.
QRegularExpression unicodePattern(const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
}

const QRegularExpression& literalLineBreak() {
    static const QRegularExpression re(QStringLiteral(R"(\\r\\n|\\n(?!eq\b|abla\b))"));
    return re;
}
const QRegularExpression& ruleLine() {
    static const QRegularExpression re(QStringLiteral(R"(^(?:-{3,}|\*{3,}|_{3,})\z)"));
    return re;
}
const QRegularExpression& mathSpan() {
    static const QRegularExpression re(QStringLiteral(R"(\$\$?([^\$]+?)\$\$?)"));
    return re;
}
const QRegularExpression& textCommand() {
    static const QRegularExpression re =
        unicodePattern(QStringLiteral(R"(\\(?:text|mathrm|mathbf|mathit|operatorname)\s*\{([^{}]*)\})"));
    return re;
}
const QRegularExpression& fraction() {
    static const QRegularExpression re =
        unicodePattern(QStringLiteral(R"(\\frac\s*\{([^{}]*)\}\s*\{([^{}]*)\})"));
    return re;
}
const QRegularExpression& root() {
    static const QRegularExpression re = unicodePattern(QStringLiteral(R"(\\sqrt\s*\{([^{}]*)\})"));
    return re;
}
const QRegularExpression& bracedSuperscript() {
    static const QRegularExpression re(QStringLiteral(R"(\^\{([^{}]*)\})"));
    return re;
}
// A word character in the ASCII sense: letter, digit or "_".
const QRegularExpression& singleSuperscript() {
    static const QRegularExpression re(QStringLiteral(R"(\^([A-Za-z0-9_]))"));
    return re;
}
const QRegularExpression& bracedSubscript() {
    static const QRegularExpression re(QStringLiteral(R"(_\{([^{}]*)\})"));
    return re;
}
const QRegularExpression& commandWithArgument() {
    static const QRegularExpression re = unicodePattern(QStringLiteral(R"(\\[a-zA-Z]+\s*\{([^{}]*)\})"));
    return re;
}
const QRegularExpression& bareCommand() {
    static const QRegularExpression re(QStringLiteral(R"(\\[a-zA-Z]+)"));
    return re;
}

QString replaceEach(const QString& text, const QRegularExpression& pattern,
                    const std::function<QString(const Match&)>& replacement) {
    QString result;
    qsizetype copiedUpTo = 0;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const Match match = matches.next();
        result += QStringView(text).mid(copiedUpTo, match.capturedStart() - copiedUpTo);
        result += replacement(match);
        copiedUpTo = match.capturedEnd();
    }
    result += QStringView(text).mid(copiedUpTo);
    return result;
}

QString group(const Match& match, int index) {
    return match.captured(index);
}

struct SymbolRule {
    QRegularExpression command;
    QString symbol;
};

// The symbol table in replacement order: a command that begins with another one of the table
// comes before it ("\leq" and "\leftarrow" before "\le", "\geq" before "\ge", "\cdots" before
// "\cdot"). A command only matches when no letter follows, so "\top" never becomes "→p" and
// "\left(" never "←ft(".
const QList<SymbolRule>& symbolRules() {
    static const QList<SymbolRule> rules = [] {
        const QList<std::pair<const char*, const char16_t*>> table = {
            {"times", u"×"},  {"cdots", u"…"},      {"cdot", u"·"},       {"div", u"÷"},   {"pm", u"±"},
            {"mp", u"∓"},     {"leq", u"≤"},        {"leftarrow", u"←"},  {"le", u"≤"},    {"geq", u"≥"},
            {"ge", u"≥"},     {"neq", u"≠"},        {"approx", u"≈"},     {"equiv", u"≡"}, {"propto", u"∝"},
            {"infty", u"∞"},  {"rightarrow", u"→"}, {"Rightarrow", u"⇒"}, {"to", u"→"},    {"sum", u"Σ"},
            {"prod", u"∏"},   {"int", u"∫"},        {"partial", u"∂"},    {"nabla", u"∇"}, {"sqrt", u"√"},
            {"alpha", u"α"},  {"beta", u"β"},       {"gamma", u"γ"},      {"delta", u"δ"}, {"epsilon", u"ε"},
            {"theta", u"θ"},  {"lambda", u"λ"},     {"mu", u"μ"},         {"pi", u"π"},    {"rho", u"ρ"},
            {"sigma", u"σ"},  {"tau", u"τ"},        {"phi", u"φ"},        {"omega", u"ω"}, {"Delta", u"Δ"},
            {"Sigma", u"Σ"},  {"Omega", u"Ω"},      {"Phi", u"Φ"},        {"ldots", u"…"}, {"dots", u"…"},
            {"degree", u"°"},
        };
        QList<SymbolRule> built;
        for (const auto& [name, symbol] : table) {
            built.append({QRegularExpression(QStringLiteral(R"(\\)") + QLatin1String(name) +
                                             QStringLiteral("(?![A-Za-z])")),
                          QString::fromUtf16(symbol)});
        }
        return built;
    }();
    return rules;
}

QString toSuperscript(const QString& text) {
    static const QHash<QChar, QChar> superscripts = {
        {u'0', u'⁰'}, {u'1', u'¹'}, {u'2', u'²'}, {u'3', u'³'}, {u'4', u'⁴'}, {u'5', u'⁵'}, {u'6', u'⁶'},
        {u'7', u'⁷'}, {u'8', u'⁸'}, {u'9', u'⁹'}, {u'+', u'⁺'}, {u'-', u'⁻'}, {u'n', u'ⁿ'}, {u'i', u'ⁱ'},
    };
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) result += superscripts.value(c, c);
    return result;
}

QString convertKnown(QString text) {
    for (int round = 0; round < 5 && textCommand().match(text).hasMatch(); ++round) {
        text = replaceEach(text, textCommand(), [](const Match& m) { return group(m, 1); });
    }
    for (int round = 0; round < 5; ++round) {
        const QString before = text;
        text = replaceEach(text, fraction(), [](const Match& m) {
            return QStringLiteral("(") + group(m, 1) + QStringLiteral(")/(") + group(m, 2) +
                   QStringLiteral(")");
        });
        text = replaceEach(text, root(), [](const Match& m) {
            return QStringLiteral("√(") + group(m, 1) + QStringLiteral(")");
        });
        if (text == before) break;
    }
    for (const SymbolRule& rule : symbolRules()) text.replace(rule.command, rule.symbol);
    return text;
}

QString latexToPlain(const QString& math) {
    QString text = convertKnown(math);
    text = replaceEach(text, bracedSuperscript(), [](const Match& m) { return toSuperscript(group(m, 1)); });
    text = replaceEach(text, singleSuperscript(), [](const Match& m) { return toSuperscript(group(m, 1)); });
    text = replaceEach(text, bracedSubscript(),
                       [](const Match& m) { return QStringLiteral("_") + group(m, 1); });
    for (int round = 0; round < 5; ++round) {
        const QString before = text;
        text = replaceEach(text, commandWithArgument(), [](const Match& m) { return group(m, 1); });
        if (text == before) break;
    }
    text.remove(bareCommand());
    text.remove(QLatin1Char('{'));
    text.remove(QLatin1Char('}'));
    static const QRegularExpression whiteSpaceRun = unicodePattern(QStringLiteral(R"(\s+)"));
    text.replace(whiteSpaceRun, QStringLiteral(" "));
    return text.trimmed();
}

bool looksMathematical(const QString& text) {
    return text.contains(QLatin1Char('\\')) || text.contains(QLatin1Char('{')) ||
           text.contains(QLatin1Char('^')) || text.contains(QLatin1Char('_'));
}

bool isRuleLine(const QString& trimmedLine) {
    return ruleLine().match(trimmedLine).hasMatch();
}

bool isEndMarker(const QString& trimmedLine) {
    static const QRegularExpression leading = unicodePattern(QStringLiteral(R"(^[#>\s]+)"));
    static const QRegularExpression emphasis(QStringLiteral("[*_`]"));
    static const QRegularExpression trailing = unicodePattern(QStringLiteral(R"([.!:\s]+\z)"));
    QString text = trimmedLine;
    text.remove(leading);
    text.remove(emphasis);
    text.remove(trailing);
    text = text.trimmed().toLower();
    return text == QLatin1String("end of document") || text == QLatin1String("end of the document");
}

QString stripLeadingArtifacts(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype first = 0;
    while (first < lines.size()) {
        const QString line = lines[first].trimmed();
        if (!line.isEmpty() && !isRuleLine(line)) break;
        ++first;
    }
    return lines.mid(first).join(QLatin1Char('\n'));
}

QString trimEnd(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) --end;
    return text.left(end);
}

QString stripTrailingArtifacts(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty()) {
        const QString line = lines.last().trimmed();
        if (!line.isEmpty() && !isRuleLine(line) && !isEndMarker(line)) break;
        lines.removeLast();
    }
    return trimEnd(lines.join(QLatin1Char('\n')));
}

bool isDroppedCharacter(QChar c) {
    const char16_t code = c.unicode();
    if (code == u'\t' || code == u'\n') return false;
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0xFFFD;
}

}  // namespace

QString dropControlCharacters(const QString& text) {
    if (std::none_of(text.cbegin(), text.cend(), isDroppedCharacter)) return text;
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!isDroppedCharacter(c)) kept += c;
    }
    return kept;
}

QString sanitizeGeneratedText(const QString& input) {
    QString text = dropControlCharacters(input).trimmed();
    if (text.contains(QLatin1Char('\\'))) text.replace(literalLineBreak(), QStringLiteral("\n"));
    text = text.trimmed();
    text = stripLeadingArtifacts(text);
    text = stripTrailingArtifacts(text);
    if (!text.contains(QLatin1Char('\\')) && !text.contains(QLatin1Char('$'))) return text;
    text = replaceEach(text, mathSpan(), [](const Match& m) {
        const QString math = group(m, 1);
        return looksMathematical(math) ? latexToPlain(math) : m.captured(0);
    });
    return convertKnown(text);
}

}  // namespace vellis
