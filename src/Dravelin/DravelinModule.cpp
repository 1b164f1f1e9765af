#include "DravelinModule.h"

#include "Guarded.h"
#include "filesystem/FileContent.h"
#include "filesystem/path_utility.h"

#include <boost/property_tree/ini_parser.hpp>

#include <charconv>
#include <locale>
#include <sstream>
#include <utility>

CDravelinModule _AtlModuleAndroid;

namespace {

struct ModeTable {
    CompanionSettings companion;
    int firstLocalPort;
    int desktopPort;
};

constexpr int kLastPort = 65535;
constexpr const char* kStartServerReceiver = "com.vantiqo.plintra.broadcast.ADBStartServerReceiver";

constexpr ModeTable kTransferTable = {
    {"com.vantiqo.dorvane", "dorvane.apk", "com.vantiqo.dorvane.activity.ConnectPCActivity", kStartServerReceiver, "",
     22379, 22383, 22381},
    21300,
    12200,
};

constexpr ModeTable kManagerTable = {
    {"com.vantiqo.plintra", "pendrel.apk ", "com.vantiqo.plintra.activity.MainActivity", kStartServerReceiver,
     "/update/qv-android.php", 22279, 22283, 22281},
    22300,
    12100,
};

} // namespace

void CDravelinModule::Init()
{
    const std::lock_guard lock(m_mutex);
    if (std::exchange(m_initialised, true))
        return;
    const ModeTable& table = IsTransferMode() ? kTransferTable : kManagerTable;
    m_companion = table.companion;
    m_nextLocalPort = table.firstLocalPort;
    m_desktopPort = table.desktopPort;
}

bool CDravelinModule::IsInitialised() const
{
    const std::lock_guard lock(m_mutex);
    return m_initialised;
}

CompanionSettings CDravelinModule::Companion() const
{
    const std::lock_guard lock(m_mutex);
    return m_companion;
}

int CDravelinModule::GetNextLocalPort()
{
    const std::lock_guard lock(m_mutex);
    return m_nextLocalPort <= kLastPort ? m_nextLocalPort++ : 0;
}

void CDravelinModule::SetDataDirectory(const std::string& folder)
{
    const std::lock_guard lock(m_mutex);
    m_dataDirectory = folder;
}

std::string CDravelinModule::DataDirectory() const
{
    const std::lock_guard lock(m_mutex);
    return m_dataDirectory;
}

void CDravelinModule::SetHostName(const std::string& name)
{
    const std::lock_guard lock(m_mutex);
    m_hostName = name;
}

std::string CDravelinModule::HostName() const
{
    const std::lock_guard lock(m_mutex);
    return m_hostName;
}

int CDravelinModule::ReadIniNumber(const char* propertyPath) const
{
    const std::string file = ku::filesystem::path_utility::combine(DataDirectory().c_str(), "Korvex.ini", "/");
    std::string content;
    if (!ReadWholeFile(file, content))
        return 0;
    return GuardedOr(0, [&] {
        std::istringstream lines(content);
        lines.imbue(std::locale::classic());
        boost::property_tree::ptree settings;
        boost::property_tree::read_ini(lines, settings);
        const std::string text = settings.get<std::string>(propertyPath);
        int number = 0;
        const char* end = text.data() + text.size();
        return std::from_chars(text.data(), end, number).ptr == end ? number : 0;
    });
}
