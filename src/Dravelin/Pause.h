#pragma once

#include <chrono>

/// Gives a phone, or another program, time. On a boost::thread this is an interruption point.
void Pause(std::chrono::milliseconds duration);

/// For tests: `replacement` is called in place of every pause; null brings the real ones back.
void ReplacePauses(void (*replacement)(std::chrono::milliseconds));
