#pragma once

#include "BridgeTest.h"

#include <gmock/gmock.h>

#include <string>

#include <sys/stat.h>
#include <utime.h>

/// The result of a sync operation, and what it printed after it had connected.
struct SyncOutcome {
    bool ok = false;
    std::string lines;
};

inline SyncOutcome RunSync(const std::function<bool()>& operation)
{
    SyncOutcome outcome;
    const std::string out = CapturePrinted([&] { outcome.ok = operation(); }).out;
    outcome.lines = out.substr(out.find('\n', out.rfind("_adb_connect: ")) + 1);
    return outcome;
}

MATCHER_P(Succeeds, lines, "succeeds, and what it prints " + testing::DescribeMatcher<std::string>(lines))
{
    return arg.ok && testing::Value(arg.lines, lines);
}

MATCHER_P(Fails, lines, "fails, and what it prints " + testing::DescribeMatcher<std::string>(lines))
{
    return !arg.ok && testing::Value(arg.lines, lines);
}

inline void PrintTo(const SyncOutcome& outcome, std::ostream* stream)
{
    *stream << (outcome.ok ? "success" : "failure") << " with:\n" << outcome.lines;
}

/// Bytes whose period divides no chunk size, so that a lost or swapped chunk shows.
inline std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

inline void WriteFile(const std::string& path, const std::string& content, mode_t mode, time_t time)
{
    WriteFile(path, content);
    const utimbuf times{time, time};
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}
