#pragma once

#include "BridgeTest.h"
#include "ScriptedPeer.h"
#include "UniqueFd.h"
#include "commands/words.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>

/// Makes `fd` the process's standard input until the end of the scope; -1 closes it.
class ScopedStdin {
public:
    explicit ScopedStdin(int fd);
    ScopedStdin(const ScopedStdin&) = delete;
    ScopedStdin& operator=(const ScopedStdin&) = delete;
    ~ScopedStdin();

private:
    UniqueFd m_previous;
};

struct Pipe {
    Pipe();

    UniqueFd reader;
    UniqueFd writer;
};

UniqueFd OpenToRead(const std::string& path);

/// Keeps the settings of whoever runs the tests, and those of earlier tests, away from the commands.
class NeutralSurroundings {
public:
    NeutralSurroundings();

private:
    ScopedEnv m_terminal{"TERM", std::nullopt};
    ScopedEnv m_serial{"ANDROID_SERIAL", std::nullopt};
    ScopedEnv m_product{"ANDROID_PRODUCT_OUT", std::nullopt};
    ScopedEnv m_logTags{"ANDROID_LOG_TAGS", std::nullopt};
};

/// Commands against the stand-in server.
class CommandTest : public BridgeTest {
protected:
    /// The last request that the server has had. Empty if there was none.
    std::string LastRequest() const;

    /// The words of each stand-in command that has run on a device.
    std::vector<Words> RanOnDevice() const;

private:
    NeutralSurroundings m_surroundings;
};

/// Commands against scripted bytes, in an empty working directory.
class WireTest : public testing::Test {
protected:
    /// Answers the feature query of a command that names no device.
    void ThenShellProtocolIsOffered() { peer.ThenHostRequest("host:features", "OKAY0008shell_v2"); }

private:
    NeutralSurroundings m_surroundings;
    TempDir m_folder;
    ScopedWorkingDirectory m_workingDirectory{m_folder.Path()};

protected:
    ScriptedPeer peer;
};

struct Outcome {
    int status = 0;
    std::string output;
    std::string out; ///< The process's standard output.
    std::string err;
};

/// Runs a command line with `output` in its output string.
Outcome Execute(const std::string& line, const std::string& output = "");

/// The same for a function below the dispatcher.
Outcome Observe(const std::function<int(std::string& output)>& command, const std::string& output = "");

/// Text in which no stretch repeats at the distance of a block.
std::string Patterned(std::size_t size);
