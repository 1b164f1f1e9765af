#include "Table.h"

#include "Stage.h"

#include <algorithm>
#include <cstdio>

#include <fcntl.h>

namespace {

constexpr std::size_t kWidths[] = {50, 34, 11, 12, 5, 14, 3};
constexpr double kMebibyte = 1024 * 1024;
constexpr double kGrowthGoal = 12;

std::string Number(const char* format, double number)
{
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

std::string Duration(const Cost& cost)
{
    return cost.seconds < 1 ? Number("%.3g ms", cost.seconds * 1000) : Number("%.2f s", cost.seconds);
}

std::string Size(const Cost& cost)
{
    return Number("%.1f MiB", cost.addedBytes / kMebibyte);
}

const char* Verdict(bool met)
{
    return met ? "yes" : "NO";
}

} // namespace

Table::Table(const std::string& diagnosticsFile) : m_output(fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0))
{
    Require(std::freopen(diagnosticsFile.c_str(), "a", stdout) != nullptr, "a file for the diagnostics");
    Print({"work", "floor", "work's cost", "floor's cost", "ratio", "goal", "met"});
    Print({}, '-');
}

void Table::Time(const std::string& work, const std::string& floor, const Comparison& costs, double goal) const
{
    const double ratio = costs.work.seconds / costs.floor.seconds;
    Print({work, floor, Duration(costs.work), Duration(costs.floor), Number("%.2f", ratio), Number("at most %g", goal),
           Verdict(ratio <= goal)});
}

void Table::Memory(const std::string& work, const std::string& floor, const Comparison& costs, double goal) const
{
    const double ratio = costs.work.addedBytes / costs.floor.addedBytes;
    Print({work, floor, Size(costs.work), Size(costs.floor), Number("%.2f", ratio), Number("at most %g", goal),
           Verdict(ratio <= goal)});
}

void Table::Growth(const std::string& work, int items, const Comparison& costs) const
{
    Time(work, "itself with " + Count(items / 10), costs, kGrowthGoal);
}

void Table::Speed(const std::string& work, const std::string& floor, double bytes, const Comparison& costs,
                  double goal) const
{
    const auto speed = [&](const Cost& cost) { return Number("%.0f MiB/s", bytes / kMebibyte / cost.seconds); };
    const double ratio = costs.floor.seconds / costs.work.seconds;
    Print({work, floor, speed(costs.work), speed(costs.floor), Number("%.2f", ratio), Number("at least %g", goal),
           Verdict(ratio >= goal)});
}

void Table::AddedMemory(const std::string& work, const std::string& floor, const Comparison& costs, int goal) const
{
    Print({work, floor, Size(costs.work), Size(costs.floor), "", Number("under %g MiB", goal),
           Verdict(costs.work.addedBytes < goal * kMebibyte)});
}

void Table::Print(const std::array<std::string, 7>& cells, char padding) const
{
    std::string line = "|";
    for (std::size_t column = 0; column < cells.size(); ++column) {
        std::string cell = cells[column];
        cell.resize(std::max(cell.size(), kWidths[column]), padding);
        line += ' ' + cell + " |";
    }
    Require(stage::WriteAll(m_output.Get(), line + '\n'), "to be able to print");
}

std::string Count(long number)
{
    return number < 1000 ? std::to_string(number) : Count(number / 1000) + Number(",%03.0f", number % 1000);
}
