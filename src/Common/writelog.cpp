#include "writelog.h"

#include "Guarded.h"

#include <type_traits>

namespace {

constexpr int kOnForGood = 1;

std::atomic<CWriteLog::Observer> g_observer{nullptr};

static_assert(std::is_trivially_destructible_v<CWriteLog>, "Detached threads still log while the process exits");

} // namespace

CWriteLog* CWriteLog::Get()
{
    static CWriteLog instance;
    return &instance;
}

void CWriteLog::SetObserver(Observer observer)
{
    g_observer = observer;
}

void CWriteLog::InitLog(const char* /*path*/, int enable)
{
    int current = m_enabled;
    while (current != kOnForGood && !m_enabled.compare_exchange_weak(current, enable)) {
    }
}

void CWriteLog::WriteAndroidLog(const char* text)
{
    Write("Dravelin---", text);
}

void CWriteLog::WriteIOSLog(const char* text)
{
    Write("Glostrel---", text);
}

void CWriteLog::Write(const char* prefix, const char* text) const
{
    const Observer observer = g_observer;
    if (observer != nullptr && m_enabled != 0)
        RunGuarded([&] { observer(std::string(prefix) + (text != nullptr ? text : "")); });
}
