#include "commands/product_path.h"

#include "base/adb_utils.h"
#include "commands/status.h"

#include <cstdlib>

thread_local std::string gProductOutPath;

namespace {

std::string below_working_directory(const std::string& path)
{
    std::string directory;
    if (getcwd(&directory))
        return directory + "/" + path;
    complain("%s\n", perror_str("adb: getcwd failed").c_str());
    return "";
}

std::string named_product(const std::string& name)
{
    const char* top = std::getenv("ANDROID_BUILD_TOP");
    if (!top) {
        complain("adb: ANDROID_BUILD_TOP not set!\n");
        return "";
    }
    std::string path = std::string(top) + "/out/target/product/" + name;
    if (directory_exists(path))
        return path;
    complain("adb: Couldn't find a product dir based on -p %s; \"%s\" doesn't exist\n", name.c_str(), path.c_str());
    return "";
}

} // namespace

std::string find_product_out_path(const std::string& hint)
{
    if (hint.empty() || hint[0] == '/')
        return hint;
    return hint.find('/') != std::string::npos ? below_working_directory(hint) : named_product(hint);
}

std::string product_file(const char* partition)
{
    if (!gProductOutPath.empty())
        return gProductOutPath + "/" + partition;
    complain("adb: Product directory not specified; use -p or define ANDROID_PRODUCT_OUT\n");
    return "";
}
