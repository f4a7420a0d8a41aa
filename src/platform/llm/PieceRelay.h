#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace vellis {

// Carries text pieces made on a worker thread to a callback on the thread that made the relay,
// in the order they were made. Pieces reach the callback from that thread's event loop, or at
// once through deliverPending(); none arrives after the relay is gone.
class PieceRelay {
public:
    using OnPiece = std::function<void(const QString& piece)>;

    explicit PieceRelay(OnPiece onPiece);
    ~PieceRelay();
    PieceRelay(const PieceRelay&) = delete;
    PieceRelay& operator=(const PieceRelay&) = delete;

    // For the worker: passes one piece of UTF-8 text on. Any thread; stays valid after the relay.
    std::function<void(const std::string& piece)> sender() const;
    // On the relay's thread: hands every piece that has arrived to the callback now.
    void deliverPending();

    struct Shared;

private:
    std::shared_ptr<Shared> _shared;
    std::unique_ptr<QObject> _receiver;  // lives on the relay's thread; queued deliveries target it
};

}  // namespace vellis
