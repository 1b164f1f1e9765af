// Measures the built libraries, loaded as a host loads them, against the least that the same job could cost. Fails if
// some work goes wrong, and never for a missed goal. The full run needs 3.5 GB in TMPDIR and 1.5 GB of memory.

#include "Rows.h"
#include "TestSupport.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <set>
#include <vector>

namespace {

constexpr Plan kFull{1'000, 5'000, 100'000, 10'000, 1024, 2'000, 8, 3};
constexpr Plan kQuick{100, 20, 1'000, 100, 8, 20, 2, 1};

struct Group {
    const char* name;
    void (*measure)(const Plan&, const Table&);
};

constexpr Group kGroups[] = {
    {"messages", MessageRows}, {"photos", PhotoRows},   {"parse", ParseRows},
    {"bridge", BridgeRows},    {"pairing", PairingRow},
};

void Run(const Group& group, const Plan& plan, const Table& table)
{
    const TempDir folder;
    InOwnProcess([&] {
        const ScopedWorkingDirectory inside(folder.Path());
        const ScopedEnv forStandins("TMPDIR", folder.Path());
        group.measure(plan, table);
        return Cost{};
    });
}

} // namespace

int main(int argc, char** argv)
{
    std::set<std::string> words(argv + 1, argv + argc);
    const Plan& plan = words.erase("--quick") ? kQuick : kFull;
    const bool all = words.empty();
    std::vector<Group> chosen;
    for (const Group& group : kGroups) {
        if (all || words.erase(group.name))
            chosen.push_back(group);
    }
    if (!words.empty()) {
        std::cerr << "usage: bench [--quick] [messages] [photos] [parse] [bridge] [pairing]\n";
        return EXIT_FAILURE;
    }

    std::signal(SIGINT, SIG_IGN); // It ends the child that measures, and we stay to clear its files away.
    try {
        const TempDir folder;
        const Table table(folder / "diagnostics.log");
        for (const Group& group : chosen)
            Run(group, plan, table);
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::cerr << "bench: " << error.what() << "\n";
        return EXIT_FAILURE;
    }
}
