#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace vellis {

// Reads an event stream as its bytes arrive. Lines end at LF, CR or CRLF (a CR ending one piece
// and an LF starting the next are one break). Each line must be valid UTF-8, so a character split
// across pieces is whole again before it is decoded. An event is handed over as soon as its empty
// line arrives; data without an event name is dropped, and an event whose empty line never came
// is dropped when the stream ends.
class ServerSentEventReader {
public:
    struct Event {
        QString name;
        QString data;
        bool operator==(const Event&) const = default;
    };
    // Answers true to stop reading (the stream's last event arrived).
    using Handler = std::function<bool(const Event&)>;

    explicit ServerSentEventReader(Handler handler);

    // Reads the next piece. Answers false once reading has stopped; later pieces are ignored.
    // Throws SyncApiFormatError for bytes that are not UTF-8, and whatever the handler throws.
    bool feed(QByteArrayView bytes);
    // The stream ended: a last line left without its break must still be UTF-8; it ends no event.
    void finish();

    bool stopped() const { return _stopped; }

private:
    void takeLine(const QByteArray& bytes);

    Handler _handler;
    QByteArray _line;
    bool _lastWasCr = false;
    bool _stopped = false;
    QString _data;
    std::optional<QString> _eventName;
};

}  // namespace vellis
