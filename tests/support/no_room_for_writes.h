#pragma once

#include <csignal>
#include <sys/resource.h>

// A file system that takes no more bytes, for as long as it lives: every
// write of this process to a file fails ("File too large"), as on a full
// disk. Reads, and what other processes write, go on.
class NoRoomForWrites {
public:
    NoRoomForWrites()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = m_saved;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoRoomForWrites()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    NoRoomForWrites(const NoRoomForWrites&) = delete;
    NoRoomForWrites& operator=(const NoRoomForWrites&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};
