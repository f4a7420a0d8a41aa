#pragma once

#include <csignal>

#include <sys/resource.h>

namespace vellis::testing {

// Makes this process's writes past `bytes` into any file fail, as they do on a full disk, until
// it goes out of scope: a write that crosses the limit stores what fits and the next one fails with
// "File too large". The signal the kernel sends for such a write is ignored meanwhile. Needs no
// privilege, since a process may always lower its own limit and raise it back to the hard one.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &_previousAction);
        getrlimit(RLIMIT_FSIZE, &_previousLimit);
        rlimit limited = _previousLimit;
        limited.rlim_cur = bytes;
        _active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &_previousLimit);
        sigaction(SIGXFSZ, &_previousAction, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const { return _active; }

private:
    struct sigaction _previousAction{};
    rlimit _previousLimit{};
    bool _active = false;
};

}  // namespace vellis::testing
