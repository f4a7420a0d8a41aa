#include "core/text/ExportName.h"

#include <QRegularExpression>
#include <QStringList>

namespace vellis {

namespace {

QString withoutTrailingDotsAndBlanks(QString name) {
    qsizetype end = name.size();
    while (end > 0 && (name.at(end - 1) == QLatin1Char('.') || name.at(end - 1) == QLatin1Char(' '))) --end;
    name.truncate(end);
    return name;
}

// Cuts at a whole code point, so a surrogate pair is never split.
QString cutToUtf8Bytes(const QString& name, int maxBytes) {
    int bytes = 0;
    qsizetype i = 0;
    while (i < name.size()) {
        const char32_t codePoint = QChar::isHighSurrogate(name.at(i).unicode()) && i + 1 < name.size() &&
                                           QChar::isLowSurrogate(name.at(i + 1).unicode())
                                       ? QChar::surrogateToUcs4(name.at(i), name.at(i + 1))
                                       : name.at(i).unicode();
        const int width = codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
        if (bytes + width > maxBytes) break;
        bytes += width;
        i += codePoint >= 0x10000 ? 2 : 1;
    }
    return name.left(i);
}

bool isReservedDeviceName(const QString& name) {
    static const QRegularExpression reserved(
        QStringLiteral("^(?:CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(?:\\..*)?\\z"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return reserved.match(name).hasMatch();
}

}  // namespace

bool isForbiddenInExportName(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"\\/:*?\"<>|").contains(c);
}

QString sanitizeExportName(const QString& name, const QString& fallback) {
    QString cleaned = name;
    for (QChar& c : cleaned) {
        if (isForbiddenInExportName(c)) c = QLatin1Char(' ');
    }
    cleaned = withoutTrailingDotsAndBlanks(cleaned.simplified());
    cleaned = withoutTrailingDotsAndBlanks(cutToUtf8Bytes(cleaned, kMaxExportNameBytes));
    if (cleaned.isEmpty()) return fallback;
    if (isReservedDeviceName(cleaned)) {
        const qsizetype dot = cleaned.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            cleaned.append(QLatin1Char('_'));
        } else {
            cleaned.insert(dot, QLatin1Char('_'));
        }
    }
    return cleaned;
}

QString exportNameKey(const QString& name) {
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

}  // namespace vellis
