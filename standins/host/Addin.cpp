#include "Addin.h"

#include <filesystem>
#include <stdexcept>

#include <dlfcn.h>

namespace {

constexpr char kCreateInstance[] = "_ZN19IKorvexMonitorAddin14CreateInstanceE12InstanceType";
constexpr char kDestroyInstance[] = "_ZN19IKorvexMonitorAddin15DestroyInstanceEPS_";

void* Found(void* address)
{
    if (!address)
        throw std::runtime_error(std::string("cannot load the add-in: ") + dlerror());
    return address;
}

} // namespace

Addin::Addin(const std::string& libraryPath)
    : m_library(Found(dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL)), dlclose),
      m_create(reinterpret_cast<decltype(m_create)>(Found(dlsym(m_library.get(), kCreateInstance)))),
      m_destroy(reinterpret_cast<decltype(m_destroy)>(Found(dlsym(m_library.get(), kDestroyInstance))))
{}

Addin::Monitor Addin::CreateMonitor() const
{
    return {m_create(InstanceType_Android), m_destroy};
}

std::string BesideExecutable(const std::string& path)
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / path).lexically_normal();
}
