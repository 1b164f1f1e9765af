#include "commands/backup.h"

#include "base/sysdeps.h"
#include "commands/help.h"
#include "commands/status.h"
#include "commands/streams.h"

#include <algorithm>

#include <fcntl.h>

namespace {

constexpr int kArchiveMode = 0640;
constexpr int kEndMarkerSize = 1024;

int receive_archive(int connection, const char* path)
{
    adb_unlink(path);
    UniqueFd file(adb_creat(path, kArchiveMode));
    if (!file)
        return complain("adb: backup unable to create file '%s': %s\n", path, errno_text().c_str());

    print("Now unlock your device and confirm the backup operation...\n");
    // Some file systems tell of a failed write only on closing.
    if (!copy_to_file(connection, file.Get()) || adb_close(file.Release()) != 0)
        return complain("adb: backup to '%s' failed: %s\n", path, errno_text().c_str());
    return kStatusSuccess;
}

bool send_archive(int file, int connection)
{
    print("Now unlock your device and confirm the restore operation.\n");
    if (!copy_to_file(file, connection))
        return false;
    write_zeros(kEndMarkerSize, connection);
    return copy_to_file(connection, STDOUT_FILENO);
}

} // namespace

int backup(const Words& words, const char* serial)
{
    std::string path = "backup.ab";
    Words arguments = words_after(words, 1);
    if (const auto option = std::find(arguments.begin(), arguments.end(), "-f"); option != arguments.end()) {
        if (option + 1 == arguments.end())
            return complain("adb: backup -f passed with no filename.\n");
        path = option[1];
        arguments.erase(option, option + 2);
    }
    if (arguments.empty())
        return complain("adb: backup either needs a list of packages or -all/-shared.\n");

    std::string error;
    const UniqueFd connection = open_service("backup:" + quoted_arguments(arguments), serial, &error);
    if (!connection)
        return complain("adb: unable to connect for backup: %s\n", error.c_str());
    return receive_archive(connection.Get(), path.c_str());
}

int restore(const Words& words, const char* serial)
{
    if (words.size() != 2)
        return usage();

    const char* path = words[1].c_str();
    std::string error;
    if (const UniqueFd file(adb_open(path, O_RDONLY)); !file)
        complain("adb: unable to open file %s: %s\n", path, errno_text().c_str());
    else if (const UniqueFd connection = open_service("restore:", serial, &error); !connection)
        complain("adb: unable to connect for restore: %s\n", error.c_str());
    else if (!send_archive(file.Get(), connection.Get()))
        complain("adb: restore from '%s' failed: %s\n", path, errno_text().c_str());
    else
        return kStatusSuccess;
    return kStatusTransferFailure;
}
