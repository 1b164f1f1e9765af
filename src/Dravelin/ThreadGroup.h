#pragma once

#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

/// Owns short-lived threads that nobody waits for singly. Any thread may start one, also one of the group.
class ThreadGroup {
public:
    /// Runs `work` on a new thread and drops what it throws. False if no thread was started.
    bool Start(std::function<void()> work);

    /// Lets no further thread start, and waits until the last has ended. The owner must call this before it destroys
    /// the group, and not from one of its threads.
    void Close();

private:
    using Threads = std::list<std::thread>;

    void Retire(Threads::iterator self);

    std::mutex m_mutex;
    std::condition_variable m_retired;
    Threads m_running;
    /// Each thread joins the one that finished before it, so only this one is ever left to join.
    std::thread m_lastFinished;
    bool m_closed = false;
};
