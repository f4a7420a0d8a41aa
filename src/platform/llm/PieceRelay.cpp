#include "platform/llm/PieceRelay.h"

#include <QMetaObject>

#include <utility>

namespace vellis {

struct PieceRelay::Shared {
    std::mutex mutex;
    std::deque<QString> pending;
    QObject* receiver = nullptr;  // null once the relay is gone
    OnPiece onPiece;              // used on the relay's thread only

    void deliver() {
        for (;;) {
            QString piece;
            {
                std::lock_guard lock(mutex);
                if (pending.empty()) return;
                piece = std::move(pending.front());
                pending.pop_front();
            }
            if (onPiece) onPiece(piece);
        }
    }
};

PieceRelay::PieceRelay(OnPiece onPiece)
    : _shared(std::make_shared<Shared>()), _receiver(std::make_unique<QObject>()) {
    _shared->onPiece = std::move(onPiece);
    _shared->receiver = _receiver.get();
}

PieceRelay::~PieceRelay() {
    std::lock_guard lock(_shared->mutex);
    _shared->receiver = nullptr;
    _shared->pending.clear();
    _shared->onPiece = nullptr;
}

std::function<void(const std::string&)> PieceRelay::sender() const {
    return [shared = _shared](const std::string& piece) {
        std::lock_guard lock(shared->mutex);
        if (!shared->receiver) return;
        const bool wasIdle = shared->pending.empty();
        shared->pending.push_back(QString::fromStdString(piece));
        // One queued delivery takes everything that arrives before it runs. Posting under the
        // lock keeps the receiver alive until the post is made.
        if (wasIdle) {
            QMetaObject::invokeMethod(
                shared->receiver, [shared] { shared->deliver(); }, Qt::QueuedConnection);
        }
    };
}

void PieceRelay::deliverPending() {
    _shared->deliver();
}

}  // namespace vellis
