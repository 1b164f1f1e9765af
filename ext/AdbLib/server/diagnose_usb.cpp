#include "server/diagnose_usb.h"

#include "base/stringprintf.h"

#include <cerrno>
#include <cstdio>

#include <grp.h>
#include <unistd.h>

using bridge::base::StringPrintf;

namespace {

constexpr const char* kPermissionsHelpUrl = "https://developer.android.com/studio/run/device";
constexpr size_t kGroupBufferSize = 64 * 1024;

// Null on a system that does not give devices to the group "plugdev".
const char* udev_problem()
{
    std::string buffer(kGroupBufferSize, '\0');
    group entry{};
    group* plugdev = nullptr;
    errno = getgrnam_r("plugdev", &entry, buffer.data(), buffer.size(), &plugdev);
    if (errno != 0)
        std::perror("failed to read plugdev group info");
    if (!plugdev)
        return nullptr;

    const bool is_member = group_member(plugdev->gr_gid) || getegid() == plugdev->gr_gid;
    return is_member ? "verify udev rules" : "udev requires plugdev group membership";
}

} // namespace

std::string UsbNoPermissionsShortHelpText()
{
    std::string text = "no permissions";
    if (const char* problem = udev_problem())
        text += StringPrintf(" (%s)", problem);
    return StringPrintf("%s; see [%s]", text.c_str(), kPermissionsHelpUrl);
}

std::string UsbNoPermissionsLongHelpText()
{
    std::string text = "insufficient permissions for device";
    if (const char* problem = udev_problem())
        text += StringPrintf(": %s", problem);
    return StringPrintf("%s.\nSee [%s] for more information.", text.c_str(), kPermissionsHelpUrl);
}
