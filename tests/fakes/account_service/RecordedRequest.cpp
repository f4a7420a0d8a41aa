/*
 * Gives case-insensitive access to the headers of recorded requests and form parts, strips the
 * service's base from paths, and splits multipart bodies into parts. The lookups lower just the
 * name asked for, so whoever fills a header list must store lower-case names, as formParts() does
 * for its parts.
 */
#include "fakes/account_service/RecordedRequest.h"

#include <QRegularExpression>

namespace vellis::testing {
namespace {

QByteArray headerIn(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name) {
    const QByteArray wanted = name.toLower();
    for (const auto& [key, value] : headers) {
        // With repeated headers the first one received wins.
        if (key == wanted) return value;
    }
    return {};
}

}  // namespace

bool RecordedRequest::hasHeader(const QByteArray& name) const {
    const QByteArray wanted = name.toLower();
    for (const auto& header : headers) {
        if (header.first == wanted) return true;
    }
    return false;
}

QByteArray RecordedRequest::header(const QByteArray& name) const {
    return headerIn(headers, name);
}

QByteArray RecordedRequest::endpoint() const {
    static const QByteArray base = "/vellis";
    return path.startsWith(base) ? path.mid(base.size()) : path;
}

QByteArray FormPart::header(const QByteArray& name) const {
    return headerIn(headers, name);
}

QList<FormPart> formParts(const RecordedRequest& request) {
    // Accepts the boundary with or without quotes and stops at a semicolon, so later parameters
    // are left out.
    static const QRegularExpression boundaryPattern(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto match = boundaryPattern.match(QString::fromLatin1(request.header("content-type")));
    if (!match.hasMatch()) return {};
    const QByteArray delimiter = "--" + match.captured(1).toLatin1();

    QList<FormPart> parts;
    qsizetype at = request.body.indexOf(delimiter);
    while (at >= 0) {
        at += delimiter.size();
        if (request.body.mid(at, 2) == "--") break;  // the closing delimiter
        at += 2;                                     // CRLF after the delimiter
        const qsizetype headersEnd = request.body.indexOf("\r\n\r\n", at);
        // The line break before a delimiter belongs to the delimiter, so it is matched here and
        // kept out of the part's data.
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, at);
        // One malformed or cut-off part discards the parts already read too.
        if (headersEnd < 0 || next < 0 || headersEnd > next) return {};
        FormPart part;
        for (const QByteArray& line : request.body.mid(at, headersEnd - at).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            if (colon > 0)
                part.headers.append({trimmed.left(colon).toLower(), trimmed.mid(colon + 1).trimmed()});
        }
        // With headersEnd at 60 and next at 100, the data starts at 64 and is 36 bytes long.
        part.data = request.body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.append(part);
        // Skips the line break, so the next pass starts exactly on the delimiter.
        at = next + 2;
    }
    return parts;
}

}  // namespace vellis::testing
