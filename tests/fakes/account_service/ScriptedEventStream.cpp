#include "fakes/account_service/ScriptedEventStream.h"

#include <QTimer>

namespace vellis::testing {

ScriptedEventStream ScriptedEventStream::whole(QByteArray text) {
    return {{{std::move(text), 0}}, false};
}

ScriptedEventStream ScriptedEventStream::inPieces(const QList<QByteArray>& texts, int pauseMs) {
    ScriptedEventStream stream;
    for (const QByteArray& text : texts) stream.pieces.append({text, pauseMs});
    return stream;
}

EventStreamWriter::EventStreamWriter(QTcpSocket* socket, ScriptedEventStream script)
    : _socket(socket), _script(std::move(script)) {
    _socket->write(
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
        "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
    _socket->flush();
    writeFrom(0);
}

void EventStreamWriter::writeFrom(qsizetype index) {
    if (_finished || !_socket) return;
    if (index == _script.pieces.size()) {
        if (!_script.holdOpen) end();
        return;
    }
    const auto write = [this, index, alive = std::weak_ptr<bool>(_alive)] {
        if (alive.expired() || _finished || !_socket) return;
        writeChunk(_script.pieces[index].bytes);
        writeFrom(index + 1);
    };
    const int pause = _script.pieces[index].pauseMs;
    if (pause <= 0) {
        write();
    } else {
        QTimer::singleShot(pause, _socket, write);
    }
}

void EventStreamWriter::writeChunk(const QByteArray& bytes) {
    if (bytes.isEmpty()) return;  // an empty chunk would end the body
    _socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
    _socket->flush();
}

void EventStreamWriter::end() {
    if (_finished) return;
    _finished = true;
    if (!_socket) return;
    _socket->write("0\r\n\r\n");
    _socket->disconnectFromHost();
}

void EventStreamWriter::drop() {
    if (_finished) return;
    _finished = true;
    if (_socket) _socket->abort();
}

}  // namespace vellis::testing
