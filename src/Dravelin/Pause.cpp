#include "Pause.h"

#define BOOST_CHRONO_HEADER_ONLY // Its clock is not worth another shared library.
#include <boost/thread/thread_only.hpp>

#include <atomic>

namespace {

std::atomic<void (*)(std::chrono::milliseconds)> g_replacement{nullptr};

} // namespace

void Pause(std::chrono::milliseconds duration)
{
    if (const auto replacement = g_replacement.load())
        replacement(duration);
    else
        boost::this_thread::sleep_for(boost::chrono::milliseconds(duration.count()));
}

void ReplacePauses(void (*replacement)(std::chrono::milliseconds))
{
    g_replacement = replacement;
}
