#include "Log.h"

CLog g_log;

// Out of line, so that a library that uses the class links this file and with it g_log.
CLog::CLog() = default;

int CLog::Open(const char* /*path*/, int /*mode*/)
{
    return 1;
}

void CLog::WriteLog(const char* /*text*/) {}

void CLog::WriteErrorLog(const char* /*text*/) {}
