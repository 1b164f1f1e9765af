#include "Workspace.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr char kMarker[] = ".korvex-demo";
constexpr const char* kMade[] = {kDataFolder,   kPhonesFolder, kBackupsFolder, kResourcesFolder,
                                 kBridgeServer, kPairingCode,  kScreenshot,    kDiagnostics};

} // namespace

void EnterWorkspace(const std::string& folder)
{
    fs::create_directories(folder);
    fs::current_path(folder);
    const bool usedBefore = fs::exists(kMarker);
    for (const char* name : kMade) {
        if (usedBefore)
            fs::remove_all(name);
        else if (fs::exists(fs::symlink_status(name)))
            throw std::runtime_error((fs::path(folder) / name).string() + " is in the way; choose another folder");
    }
    std::ofstream(kMarker) << "The demo clears away its own files here each time it runs.\n";
}
