#pragma once

#include "Log.h"

#include <korvex/Export.h>

#include <atomic>
#include <mutex>
#include <string>

/// What a mode fixes about the companion application. Empty until CDravelinModule::Init has run.
struct CompanionSettings {
    const char* package = "";
    const char* packageFile = "";
    const char* activity = "";
    const char* startServerReceiver = "";
    const char* updateCheckPath = "";
    int secondPort = 0;
    int httpPort = 0;
    int wifiServicePort = 0;
};

/// The library's settings, shared by every monitor and device of the process. Any thread may use it.
class CDravelinModule : public CLog {
public:
    /// The mode that serves the transfer application; any other serves the manager application.
    static constexpr int kTransferMode = 1;

    /// Applies the table of the stored mode. Only the first call of a process does anything.
    void Init();
    bool IsInitialised() const;

    CompanionSettings Companion() const;

    /// A local port for a USB forward that no other call receives, or 0 once all below 65536 are used up.
    int GetNextLocalPort();

    void SetMode(int mode) { m_mode = mode; }
    bool IsTransferMode() const { return m_mode == kTransferMode; }

    void SetDesktopPort(int port) { m_desktopPort = port; }
    int DesktopPort() const { return m_desktopPort; }

    void SetDataDirectory(const std::string& folder);
    std::string DataDirectory() const;

    void SetHostName(const std::string& name);
    std::string HostName() const;

    /// The integer at `propertyPath` ("Section.Key") of Korvex.ini in the data directory; 0 if there is none.
    int ReadIniNumber(const char* propertyPath) const;

private:
    mutable std::mutex m_mutex;
    std::string m_dataDirectory;
    std::string m_hostName;
    CompanionSettings m_companion;
    int m_nextLocalPort = 0;
    bool m_initialised = false;

    std::atomic<int> m_desktopPort{0};
    std::atomic<int> m_mode{0};
};

KORVEX_EXPORT extern CDravelinModule _AtlModuleAndroid;
