#pragma once

#include <korvex/Monitor.h>

#include <memory>
#include <string>

/// libBrisel, loaded for as long as this object lives. Destroy its monitors first.
class Addin {
public:
    using Monitor = std::unique_ptr<IKorvexMonitorAddin, decltype(&IKorvexMonitorAddin::DestroyInstance)>;

    /// Throws std::runtime_error with the loader's reason.
    explicit Addin(const std::string& libraryPath);

    /// A monitor that is yet to be initialised.
    Monitor CreateMonitor() const;

private:
    std::unique_ptr<void, int (*)(void*)> m_library;
    decltype(&IKorvexMonitorAddin::CreateInstance) m_create = nullptr;
    decltype(&IKorvexMonitorAddin::DestroyInstance) m_destroy = nullptr;
};

/// `path` taken from the folder of the running executable.
std::string BesideExecutable(const std::string& path);

/// Where the build leaves the add-in for its executables.
inline std::string BuiltAddinPath()
{
    return BesideExecutable("../lib/libBrisel.so");
}
