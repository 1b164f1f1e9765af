#pragma once

#include "StandinBridge.h"
#include "UniqueFd.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

/// The folder through which StandinBridge, the server and the stand-in commands talk to one another.
namespace stage {

constexpr char kFolderVariable[] = "KORVEX_BRIDGE_FOLDER";
constexpr char kSerialVariable[] = "KORVEX_BRIDGE_DEVICE";
constexpr char kPortVariable[] = "ANDROID_ADB_SERVER_PORT";

constexpr char kCommandFolder[] = "/bin";
constexpr const char* kCommandNames[] = {"pm", "cmd",    "am",        "dumpsys",   "screencap",
                                         "rm", "logcat", "bugreport", "bugreportz"};

// StandinBridge creates all of these files, so that a server that starts too late leaves nothing behind.
constexpr char kOwnerLock[] = "/owner.lock";   // Held by the StandinBridge for as long as it lives.
constexpr char kServerLock[] = "/server.lock"; // Held by the server from the moment that it listens.
constexpr char kLog[] = "/server.log";
constexpr char kDevices[] = "/devices";   // serial, state, features, address, "usb" or "local"
constexpr char kAnswers[] = "/answers";   // serial, prefix, output, error output, status
constexpr char kRefusals[] = "/refusals"; // prefix, reason, times
constexpr char kRequests[] = "/requests"; // request
constexpr char kCommands[] = "/commands"; // serial, input, words...
constexpr char kSync[] = "/sync";         // id and path of a file-sync request
constexpr const char* kFiles[] = {kOwnerLock, kServerLock, kLog,      kDevices, kAnswers,
                                  kRefusals,  kRequests,   kCommands, kSync};

using Row = std::vector<std::string>;
using Table = std::vector<Row>;

// A table is a file of rows of arbitrary bytes, which several processes may use at once. A missing one is empty.
Table ReadTable(const std::string& path);
void AppendRow(const std::string& path, const Row& row);
void UpdateTable(const std::string& path, const std::function<void(Table&)>& change);

Row ToRow(const BridgeDevice& device);
std::vector<BridgeDevice> ReadDevices(const std::string& folder);

/// Uses up the scripted answer to `line`, if there is one.
std::optional<BridgeAnswer> TakeAnswer(const std::string& folder, const std::string& serial, const std::string& line);

/// Where a device keeps its files.
std::string DeviceRoot(const std::string& folder, const std::string& serial);

enum class LastLink {
    Follow,
    Keep
};

/// Where a device's `path` is on this computer. Empty if a symbolic link would lead out of `root`.
std::string Resolve(const std::string& root, const std::string& path, LastLink lastLink);

/// Replaces the device's file `path` by an empty one, making its folders. Invalid on failure.
UniqueFd CreateFile(const std::string& root, const std::string& path, mode_t mode = 0644);

/// Reads until the end of the stream, or until `limit` bytes have come.
std::string ReadUpTo(int fd, std::size_t limit = std::string::npos);
bool WriteAll(int fd, std::string_view bytes);

inline bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace stage
