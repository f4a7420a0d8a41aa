#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpSocket>

#include <memory>

namespace vellis::testing {

// An event-stream answer of the loopback service: a 200 with "text/event-stream", its body sent
// in chunks of chosen bytes with chosen pauses before them, so a client sees them arrive apart.
struct ScriptedEventStream {
    struct Piece {
        QByteArray bytes;
        int pauseMs = 0;  // waited before this piece is written
    };
    QList<Piece> pieces;
    // Kept open after the last piece until the test ends or drops it.
    bool holdOpen = false;

    // The whole text in one piece, or one piece per given text with `pauseMs` before each.
    static ScriptedEventStream whole(QByteArray text);
    static ScriptedEventStream inPieces(const QList<QByteArray>& texts, int pauseMs);
};

// Writes one scripted stream to its connection; lives until the stream ended or was dropped.
class EventStreamWriter {
public:
    EventStreamWriter(QTcpSocket* socket, ScriptedEventStream script);
    ~EventStreamWriter() { *_alive = false; }
    EventStreamWriter(const EventStreamWriter&) = delete;
    EventStreamWriter& operator=(const EventStreamWriter&) = delete;

    bool isOpen() const { return _socket && _socket->state() == QAbstractSocket::ConnectedState; }
    // Finishes the body properly, or cuts the connection without finishing it.
    void end();
    void drop();

private:
    void writeFrom(qsizetype index);
    void writeChunk(const QByteArray& bytes);

    QPointer<QTcpSocket> _socket;
    ScriptedEventStream _script;
    bool _finished = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vellis::testing
