/*
 * Runs commands inside the test process and gathers what they did: Execute splits a line and
 * passes it to the dispatcher through Observe, which records the status, the output string and
 * both printed streams. The rest prepares the surroundings, such as standard input, pipes and the
 * global product path.
 */
#include "CommandTest.h"

#include "base/adb_utils.h"
#include "commands/commandline.h"
#include "commands/product_path.h"

#include <stdexcept>

#include <fcntl.h>

namespace {

void ReplaceStdin(int fd)
{
    if (fd < 0)
        close(STDIN_FILENO);
    else
        dup2(fd, STDIN_FILENO);
}

/// Replaces the input of whoever runs the tests. Before any fixture, whose socket would get the number 0 if there is
/// no input at all, and would be lost to the first ScopedStdin.
class EmptyInput : public testing::Environment {
    void SetUp() override { close_stdin(); }
};

// Built before main runs, so it is registered in time; GoogleTest owns and deletes the object.
[[maybe_unused]] const testing::Environment* const kEmptyInput = testing::AddGlobalTestEnvironment(new EmptyInput);

} // namespace

NeutralSurroundings::NeutralSurroundings()
{
    // The variable outlives a test, so clearing the environment alone would not be enough.
    gProductOutPath.clear();
}

// If input is closed already, the copy is -1, and the destructor then closes it again.
ScopedStdin::ScopedStdin(int fd) : m_previous(fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1))
{
    ReplaceStdin(fd);
}

ScopedStdin::~ScopedStdin()
{
    ReplaceStdin(m_previous.Get());
}

Pipe::Pipe()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot create a pipe");
    reader.Reset(ends[0]);
    writer.Reset(ends[1]);
}

UniqueFd OpenToRead(const std::string& path)
{
    return UniqueFd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

std::string CommandTest::LastRequest() const
{
    const std::vector<std::string> requests = bridge.Requests();
    return requests.empty() ? "" : requests.back();
}

std::vector<Words> CommandTest::RanOnDevice() const
{
    std::vector<Words> ran;
    for (const BridgeCommand& command : bridge.Commands())
        ran.push_back(command.words);
    return ran;
}

Outcome Execute(const std::string& line, const std::string& output)
{
    return Observe([&](std::string& text) { return adb_commandline(split_commandline(line).value(), text); }, output);
}

Outcome Observe(const std::function<int(std::string& output)>& command, const std::string& output)
{
    Outcome outcome;
    outcome.output = output;
    const Printed printed = CapturePrinted([&] { outcome.status = command(outcome.output); });
    outcome.out = printed.out;
    outcome.err = printed.err;
    return outcome;
}

std::string Patterned(std::size_t size)
{
    std::string text;
    // Each number is the offset at which it starts: `0,2,4,6,8,10,13,` and so on.
    while (text.size() < size)
        text += std::to_string(text.size()) + ",";
    return text.substr(0, size);
}
