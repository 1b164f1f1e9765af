#include "Measure.h"

#include "TestSupport.h"
#include "UniqueFd.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

double StatusBytes(const std::string& field)
{
    const std::string status = ReadFile("/proc/self/status");
    return std::stod(status.substr(status.find(field) + field.size())) * 1024;
}

double Median(std::vector<Cost> costs, double Cost::*figure)
{
    std::sort(costs.begin(), costs.end(), [&](const Cost& a, const Cost& b) { return a.*figure < b.*figure; });
    return (costs[(costs.size() - 1) / 2].*figure + costs[costs.size() / 2].*figure) / 2;
}

Cost Median(const std::vector<Cost>& costs)
{
    return {Median(costs, &Cost::seconds), Median(costs, &Cost::addedBytes)};
}

/// What a child process leaves for its parent.
struct Outcome {
    bool done;
    Cost cost;
    char failure[1024];
};

[[noreturn]] void RunAsChild(const Trial& trial, int answer)
{
    std::signal(SIGINT, SIG_DFL);
    Outcome outcome{};
    try {
        outcome.cost = trial();
        outcome.done = true;
    } catch (const std::exception& error) {
        std::string_view(error.what()).copy(outcome.failure, sizeof outcome.failure - 1);
    }
    std::_Exit(write(answer, &outcome, sizeof outcome) == sizeof outcome ? EXIT_SUCCESS : EXIT_FAILURE);
}

} // namespace

void Require(bool holds, const std::string& expectation)
{
    if (!holds)
        throw std::runtime_error("expected " + expectation);
}

Cost Between(Clock::time_point start, Clock::time_point end)
{
    return {std::chrono::duration<double>(end - start).count()};
}

Cost Time(const std::function<void()>& work)
{
    const Clock::time_point start = Clock::now();
    work();
    return Between(start, Clock::now());
}

Cost TimeAndMemory(const std::function<void()>& work)
{
    const double before = StatusBytes("VmRSS:");
    Cost cost = Time(work);
    cost.addedBytes = StatusBytes("VmHWM:") - before;
    return cost;
}

Comparison InTurn(int rounds, const Trial& work, const Trial& floor)
{
    work();
    floor();
    std::vector<Cost> works;
    std::vector<Cost> floors;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0)
            works.push_back(work());
        floors.push_back(floor());
        if (round % 2 != 0)
            works.push_back(work());
    }
    return {Median(works), Median(floors)};
}

Cost InOwnProcess(const Trial& trial)
{
    int ends[2];
    Require(pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0, "a pipe");
    const UniqueFd in(ends[0]);
    const UniqueFd out(ends[1]);
    const pid_t child = fork();
    if (child == 0)
        RunAsChild(trial, out.Get());

    int status = 0;
    Require(child > 0 && waitpid(child, &status, 0) == child, "a child process");
    if (WIFSIGNALED(status))
        throw std::runtime_error("ended by signal " + std::to_string(WTERMSIG(status)));
    Outcome outcome{};
    Require(read(in.Get(), &outcome, sizeof outcome) == sizeof outcome, "an answer from the child process");
    if (!outcome.done)
        throw std::runtime_error(outcome.failure);
    return outcome.cost;
}

std::size_t Digest(const std::string& path)
{
    std::size_t digest = 0;
    if (fs::is_directory(path)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(path))
            digest += Digest(entry.path());
        return digest;
    }
    std::ifstream file(path, std::ios::binary);
    Require(file.is_open(), "the file " + path);
    char piece[64 * 1024];
    while (const std::size_t size = file.read(piece, sizeof piece).gcount())
        digest = digest * 31 + std::hash<std::string_view>()({piece, size});
    return digest;
}
