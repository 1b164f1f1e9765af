#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

/// Runs jobs one at a time, in the order they came, on one thread of its own that starts with the first job. At most
/// `capacity` jobs wait behind the one that runs, so that a flood of them costs neither threads nor memory. Any thread
/// may post a job, also a job itself.
class WorkQueue {
public:
    /// Cannot throw, so that an owner built in another library never has to unwind what it built before.
    explicit WorkQueue(std::size_t capacity) noexcept : m_capacity(capacity) {}

    /// Queues `job`; what it throws is dropped. False, and `job` is dropped, if `capacity` jobs already wait, the queue
    /// is closed, or its thread could not be started.
    bool Post(std::function<void()> job);

    /// Takes no further job, runs those that wait, and returns when the thread has ended. The owner must call this
    /// before it destroys the queue, and not from a job.
    void Close();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::list<std::function<void()>> m_jobs; ///< Unlike a deque, empty without allocating.
    const std::size_t m_capacity;
    std::thread m_worker;
    bool m_closed = false;
};
