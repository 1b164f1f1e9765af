#include "WorkQueue.h"

#include "Guarded.h"

#include <utility>

bool WorkQueue::Post(std::function<void()> job)
{
    const std::lock_guard lock(m_mutex);
    if (m_closed || m_jobs.size() >= m_capacity)
        return false;
    return RunGuarded([&] {
        if (!m_worker.joinable())
            m_worker = std::thread(&WorkQueue::Run, this);
        m_jobs.push_back(std::move(job));
        m_changed.notify_one();
    });
}

void WorkQueue::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_closed || !m_jobs.empty(); });
        if (m_jobs.empty())
            return;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        RunGuarded(job);
        // Released outside the lock, so that a Post never waits for what the job held.
        job = nullptr;
        lock.lock();
    }
}

void WorkQueue::Close()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
    // Once closed, nothing else touches the thread object.
    if (m_worker.joinable())
        m_worker.join();
}
