#pragma once

#include "Measure.h"
#include "UniqueFd.h"

#include <array>
#include <string>

/// A Markdown table on the standard output, printed row by row, also from child processes.
class Table {
public:
    /// The libraries print their diagnostics to the standard output too, so from now on that leads to a file.
    explicit Table(const std::string& diagnosticsFile);

    // The work may cost at most `goal` times as much as the floor.
    void Time(const std::string& work, const std::string& floor, const Comparison& costs, double goal) const;
    void Memory(const std::string& work, const std::string& floor, const Comparison& costs, double goal) const;

    /// The floor is the same work on a tenth of the items.
    void Growth(const std::string& work, int items, const Comparison& costs) const;

    /// The work must move `bytes` at no less than `goal` times the floor's speed.
    void Speed(const std::string& work, const std::string& floor, double bytes, const Comparison& costs,
               double goal) const;

    /// The work must add less than `goal` MiB, whatever the floor adds.
    void AddedMemory(const std::string& work, const std::string& floor, const Comparison& costs, int goal) const;

private:
    void Print(const std::array<std::string, 7>& cells, char padding = ' ') const;

    UniqueFd m_output;
};

/// With a comma between the thousands.
std::string Count(long number);
