#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

using Clock = std::chrono::steady_clock;

struct Cost {
    double seconds = 0;
    double addedBytes = 0; ///< Only TimeAndMemory fills this.
};

/// Prepares a piece of work, measures it once, and checks what came of it.
using Trial = std::function<Cost()>;

struct Comparison {
    Cost work;
    Cost floor;
};

/// Throws std::runtime_error unless `holds`: work that went wrong has no figure.
void Require(bool holds, const std::string& expectation);

Cost Between(Clock::time_point start, Clock::time_point end);
Cost Time(const std::function<void()>& work);

/// Also says how far the process's peak memory rose above what it held before. That means something only in a
/// process that has not been larger, such as InOwnProcess gives.
Cost TimeAndMemory(const std::function<void()>& work);

/// The median costs over `rounds` rounds, after one that warms up. The two take turns to go first, so that a busy
/// spell of the machine, or what one leaves behind, falls on both alike.
Comparison InTurn(int rounds, const Trial& work, const Trial& floor);

/// Runs `trial` in a copy of this process, which must have no other thread. Throws std::exception if it fails.
Cost InOwnProcess(const Trial& trial);

/// Stands for the content of a file, or of all the files below a folder whatever their names and order.
std::size_t Digest(const std::string& path);
