#pragma once

#include <korvex/Export.h>

/// A logger that drops everything.
class CLog {
public:
    CLog();

    /// Opens nothing and gives 1.
    int Open(const char* path, int mode);
    void WriteLog(const char* text);
    void WriteErrorLog(const char* text);
};

extern KORVEX_EXPORT CLog g_log;
