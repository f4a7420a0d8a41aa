/*
 * Turns the bytes of an event stream, cut at arbitrary places, into named events for a handler.
 * feed() gathers bytes in a buffer until a line break, then takeLine() decodes that line and
 * either adds to the pending event or, on an empty line, hands it over. The buffer, the pending
 * name and data and the CR flag live across calls, so pieces must be fed in order. Once the
 * handler answers true, or finish() has run, further input is ignored.
 */
#include "core/sync/cloud/ServerSentEventReader.h"

#include "core/sync/SyncApiException.h"

#include <QStringDecoder>

namespace vellis {
namespace {

// Strict: a malformed or unfinished sequence is an error, and a byte-order mark stays text.
QString decodeLine(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError()) throw SyncApiFormatError(QStringLiteral("The event stream is not valid UTF-8."));
    return text;
}

// White space as the stream's producers trim it: Unicode spaces and the byte-order mark.
bool isBlank(QChar c) {
    return c.isSpace() || c == QChar::ByteOrderMark;
}

QString withoutLeadingSpace(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && isBlank(text.at(start))) ++start;
    return text.mid(start);
}

QString trimmedName(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && isBlank(text.at(end - 1))) --end;
    return withoutLeadingSpace(text.left(end));
}

}  // namespace

ServerSentEventReader::ServerSentEventReader(Handler handler) : _handler(std::move(handler)) {}

bool ServerSentEventReader::feed(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size() && !_stopped; ++i) {
        const char byte = bytes[i];
        // The flag outlives the call: after a piece ending in "a\r", the LF opening the next piece
        // is skipped here. Otherwise it would count as an empty line and end the event early.
        if (byte == '\n' && _lastWasCr) {
            _lastWasCr = false;
            continue;
        }
        _lastWasCr = byte == '\r';
        if (byte == '\r' || byte == '\n') {
            // The buffer is emptied before the line is handled, so it stays clean even if decoding
            // or the handler throws.
            const QByteArray line = std::exchange(_line, QByteArray());
            takeLine(line);
            continue;
        }
        // Runs of ordinary bytes are copied at once.
        qsizetype end = i + 1;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        _line.append(bytes.sliced(i, end - i));
        // The loop's own increment then lands on the break: for "data\n" from 0, end is 4, i
        // becomes 3 and the next round sees the LF at 4.
        i = end - 1;
    }
    return !_stopped;
}

void ServerSentEventReader::finish() {
    if (_stopped) return;
    _stopped = true;
    // Decoded only for the UTF-8 check; the text is discarded.
    if (!_line.isEmpty()) decodeLine(_line);
}

void ServerSentEventReader::takeLine(const QByteArray& bytes) {
    const QString line = decodeLine(bytes);
    if (line.isEmpty()) {
        // Name and data are both cleared before the handler runs, so nothing leaks into the next
        // event, even when this one has no name or the handler throws.
        const std::optional<QString> name = std::exchange(_eventName, std::nullopt);
        const QString data = std::exchange(_data, QString());
        if (name && _handler(Event{*name, data})) _stopped = true;
        return;
    }
    if (line.startsWith(QLatin1String("event:"))) {
        _eventName = trimmedName(line.mid(6));
    } else if (line.startsWith(QLatin1String("data:"))) {
        // Several data lines form one text: "data: a" and "data: b" give "a\nb".
        if (!_data.isEmpty()) _data += QLatin1Char('\n');
        _data += withoutLeadingSpace(line.mid(5));
    }
}

}  // namespace vellis
