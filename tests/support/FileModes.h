#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

namespace vellis::testing {

// The permission bits of a file or folder, as ls shows them in octal; 0 when it is missing.
inline unsigned modeOf(const QString& path) {
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

// The common umask for as long as it lives, so that a file made without an explicit mode shows
// the 0644 and 0755 it would get on most systems, whatever umask the tests were started with.
class CommonUmask {
public:
    CommonUmask() : _previous(::umask(022)) {}
    ~CommonUmask() { ::umask(_previous); }
    CommonUmask(const CommonUmask&) = delete;
    CommonUmask& operator=(const CommonUmask&) = delete;

private:
    mode_t _previous;
};

}  // namespace vellis::testing
