#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace vellis {

// The artwork of the now-playing display: the application's icon, copied once into a file of
// the temporary folder, because the display takes a file address.
class PlayerArtwork {
public:
    // `iconSource` is any path QFile reads (a resource path included).
    PlayerArtwork(QString iconSource, QString temporaryFolder);

    // The artwork file's address; none when the icon cannot be copied, and playback goes on
    // without artwork.
    std::optional<QUrl> fileUrl();

    static constexpr const char* fileName = "vellis_player_art.png";

private:
    QString _iconSource;
    QString _temporaryFolder;
    std::optional<QString> _cachedPath;
};

}  // namespace vellis
