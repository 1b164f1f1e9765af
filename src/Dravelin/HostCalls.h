#pragma once

// How the library touches what belongs to the host: the log, a progress sink, a cancel flag.

#include "Guarded.h"
#include "writelog.h"

#include <korvex/HostServices.h>

#include <string>

inline void Log(const char* text)
{
    CWriteLog::Get()->WriteAndroidLog(text);
}

inline void Log(const std::string& text)
{
    Log(text.c_str());
}

/// Accepts an empty sink. A sink that throws loses its report, and the work goes on.
inline void ReportProgress(const boost::shared_ptr<IProgressCallback>& sink, int total, int current,
                           const char* argument, float scale, float position)
{
    if (sink)
        RunGuarded([&] { sink->OnProgress(total, current, argument, scale, position); });
}

/// Accepts null. The flag is a plain int that another thread of the host sets.
inline bool IsCancelled(const int* cancel)
{
    return cancel && __atomic_load_n(cancel, __ATOMIC_RELAXED) == 1;
}
