#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace vellis {

// What the system's now-playing display shows for the loaded recording.
struct NowPlayingItem {
    QString id;  // the note's id
    QString title;
    QString album;
    std::optional<QUrl> artwork;  // a file address

    bool operator==(const NowPlayingItem&) const = default;
};

// The system's now-playing display. This platform has none, so the standard sink shows nothing.
class NowPlayingSink {
public:
    virtual ~NowPlayingSink() = default;
    virtual void show(const NowPlayingItem& item) { (void)item; }
    virtual void clear() {}
};

}  // namespace vellis
