#include "Measure.h"

#include "TestSupport.h"
#include "UniqueFd.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>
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

void Note(benchmark::UserCounters& counters, const std::string& side, const Cost& cost)
{
    counters[side + " seconds"] = cost.seconds;
    counters[side + " bytes"] = cost.addedBytes;
}

Cost Noted(const benchmark::UserCounters& counters, const std::string& side)
{
    return {counters.at(side + " seconds"), counters.at(side + " bytes")};
}

/// Prints nothing. A single round has no aggregates, and is its own median.
struct MedianKeeper final : benchmark::BenchmarkReporter {
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.repetitions == 1 || run.aggregate_name == "median")
                medians = {Noted(run.counters, "work"), Noted(run.counters, "floor")};
        }
    }

    Comparison medians;
};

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

    // Both in one benchmark, since two would run all their repetitions one after the other.
    std::pair<const char*, const Trial*> sides[] = {{"work", &work}, {"floor", &floor}};
    const auto round = [&](benchmark::State& state) {
        while (state.KeepRunning()) {
            for (const auto& [side, trial] : sides)
                Note(state.counters, side, (*trial)());
            std::swap(sides[0], sides[1]);
        }
    };
    benchmark::ClearRegisteredBenchmarks();
    benchmark::RegisterBenchmark("round", round)->Iterations(1)->Repetitions(rounds);
    MedianKeeper keeper;
    Require(benchmark::RunSpecifiedBenchmarks(&keeper, "round") == 1, "the benchmark to run");
    return keeper.medians;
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
