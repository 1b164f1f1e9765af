#include "ThreadGroup.h"

#include "Guarded.h"

#include <utility>

bool ThreadGroup::Start(std::function<void()> work)
{
    const std::lock_guard lock(m_mutex);
    return !m_closed && RunGuarded([&] {
        // Spliced in afterwards: that cannot fail, and a thread that did not start leaves no entry.
        Threads entry(1);
        entry.front() = std::thread([this, self = entry.begin(), work = std::move(work)] {
            RunGuarded(work);
            Retire(self);
        });
        m_running.splice(m_running.end(), entry);
    });
}

void ThreadGroup::Retire(Threads::iterator self)
{
    std::unique_lock lock(m_mutex);
    std::thread previous = std::exchange(m_lastFinished, std::move(*self));
    m_running.erase(self);
    m_retired.notify_all();
    lock.unlock();
    if (previous.joinable())
        previous.join();
}

void ThreadGroup::Close()
{
    std::unique_lock lock(m_mutex);
    m_closed = true;
    m_retired.wait(lock, [this] { return m_running.empty(); });
    std::thread last = std::move(m_lastFinished);
    lock.unlock();
    if (last.joinable())
        last.join();
}
