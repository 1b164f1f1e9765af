#include "PhoneControls.h"

#include <algorithm>

namespace phone {

void Controls::Arrange(Mishap mishap, Command command, int skip)
{
    const std::lock_guard lock(m_mutex);
    m_arrangements.push_back({mishap, command, skip});
    m_stalling |= mishap == Mishap::Stall;
}

void Controls::Resume()
{
    const std::lock_guard lock(m_mutex);
    m_stalling = false;
    m_changed.notify_all();
}

void Controls::Notify(int messageType)
{
    const std::lock_guard lock(m_mutex);
    m_notices.push_back(messageType);
    m_changed.notify_all();
}

int Controls::Held() const
{
    const std::lock_guard lock(m_mutex);
    return m_held;
}

std::vector<Request> Controls::Received() const
{
    const std::lock_guard lock(m_mutex);
    return m_received;
}

void Controls::ForgetReceived()
{
    const std::lock_guard lock(m_mutex);
    m_received.clear();
}

Mishap Controls::Admit(const Request& request)
{
    const std::lock_guard lock(m_mutex);
    m_received.push_back(request);
    const auto next = std::find_if(m_arrangements.begin(), m_arrangements.end(),
                                   [&](const Arrangement& arranged) { return arranged.command == request.command; });
    if (next == m_arrangements.end() || next->skip-- > 0)
        return Mishap::None;
    const Mishap mishap = next->mishap;
    m_arrangements.erase(next);
    return mishap;
}

template <class Condition>
bool Controls::Hold(std::unique_lock<std::mutex>& lock, Condition released)
{
    ++m_held;
    m_changed.wait(lock, [&] { return m_away || released(); });
    --m_held;
    return released();
}

bool Controls::WaitForResume()
{
    std::unique_lock lock(m_mutex);
    return Hold(lock, [&] { return !m_stalling; });
}

std::optional<std::string> Controls::WaitForNotice()
{
    std::unique_lock lock(m_mutex);
    if (!Hold(lock, [&] { return !m_notices.empty(); }))
        return std::nullopt;
    const int messageType = m_notices.front();
    m_notices.pop_front();
    return R"({"MsgType":)" + std::to_string(messageType) + "}";
}

void Controls::SetAway(bool away)
{
    const std::lock_guard lock(m_mutex);
    m_away = away;
    m_changed.notify_all();
}

} // namespace phone
