#include "protocol/adb_version.h"

#include "base/stringprintf.h"

namespace {

constexpr int kMajorVersion = 1;
constexpr int kMinorVersion = 0;
constexpr int kPatchVersion = 37;
constexpr const char* kRevision = "0";

} // namespace

std::string adb_version()
{
    return bridge::base::StringPrintf("Debug Bridge version %d.%d.%d\nRevision %s\n", kMajorVersion, kMinorVersion,
                                      kPatchVersion, kRevision);
}
