#pragma once

#include <atomic>
#include <string>

/// Takes the diagnostic lines of every thread, up to the very end of the process. The lines carry contacts and whole
/// requests, so they go to no file or stream.
class CWriteLog {
public:
    /// Called on the thread that logs.
    using Observer = void (*)(const std::string& line);

    static CWriteLog* Get();

    /// Lets a test see the lines. Null, the default, drops them before they are formed.
    static void SetObserver(Observer observer);

    CWriteLog(const CWriteLog&) = delete;
    CWriteLog& operator=(const CWriteLog&) = delete;

    /// Any `enable` but 0 switches logging on, and 1 does so for good. The path is not used.
    void InitLog(const char* path, int enable);

    void WriteAndroidLog(const char* text);
    void WriteAndroidLog(const std::string& text) { WriteAndroidLog(text.c_str()); }
    void WriteIOSLog(const char* text);

private:
    CWriteLog() = default;

    void Write(const char* prefix, const char* text) const;

    std::atomic<int> m_enabled{0};
};
