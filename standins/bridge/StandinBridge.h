#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

/// What the server answers to "host:KorvexAdb" and "host:KorvexAdbClose".
constexpr char kStandinBridgeIdentity[] = "Korvex debug bridge";

struct BridgeDevice {
    std::string serial;
    std::string state = "device";          ///< "offline" and "unauthorized" are listed, but refuse every service.
    std::string features = "shell_v2,cmd"; ///< Without "shell_v2" the device refuses the shell protocol.
    std::string address = "127.0.0.1";     ///< The loopback address that the device's forwards relay to.
    bool usb = true;                       ///< False for an emulator or a device on the network.
};

struct BridgeAnswer {
    std::string out{};
    std::string err{};
    int status = 0;
};

/// One run of a stand-in command in a device's shell.
struct BridgeCommand {
    std::string serial;
    std::vector<std::string> words; ///< As the shell handed them over, the command's name first.
    std::string input;              ///< The package that "pm" or "cmd" was given to install; the log tags of "logcat".
};

/// Sets the stage for the stand-in debug-bridge server "Tavrosd": a temporary folder, a free port, and the
/// environment that leads this process's debug-bridge client to both. The server ends with this object, or with this
/// process if that crashes. The environment is the process's, so keep one object at a time and make it before other
/// threads run. Throws std::exception where the stage cannot be set.
///
/// A device's shell is /bin/sh, started in the device's own folder. Its search path holds only pm, cmd, am, dumpsys,
/// screencap, rm, logcat, bugreport and bugreportz, which like the file-sync service take that folder for "/". The
/// shell's own redirections do not: give those relative paths. The service "restore:" leaves what it received in
/// "/restored", and "sideload-host:" and "sideload:" in "/sideloaded".
class StandinBridge {
public:
    /// Starts no server: either call Start(), or let the client start it from its working directory.
    StandinBridge();
    StandinBridge(const StandinBridge&) = delete;
    StandinBridge& operator=(const StandinBridge&) = delete;
    ~StandinBridge();

    int Port() const;

    /// Puts "Tavrosd" into `folder`, which is to be the client's working directory.
    void InstallInto(const std::string& folder) const;

    /// Starts the server and returns once it listens.
    void Start();

    /// Ends the server, whoever started it, with all its shells, and returns once it is gone.
    void Stop();

    /// The process id of the listening server, or 0. A server that the client starts needs longer to listen than the
    /// client waits for it, so expect that first command to fail.
    pid_t ServerPid() const;

    /// What the server has written to its standard error. Empty while all is well.
    std::string Complaints() const;

    /// Plugs a device in, at any time, or changes the one that has this serial. Listed in the order of their arrival.
    void AddDevice(const BridgeDevice& device);
    void RemoveDevice(const std::string& serial);

    /// Where `path` of that device is on this computer. "/data/local/tmp" and "/sdcard" exist from the start.
    std::string DevicePath(const std::string& serial, const std::string& path) const;

    /// Sets the answer to the stand-in commands whose words, joined by blanks, begin with `prefix` ("pm path",
    /// "bugreportz -v"); the longest prefix wins. "screencap" stores `out` as its picture. The prefix may also be that
    /// of a service that only sends a text: "root:", "unroot:", "reboot:", "remount:", "usb:", "tcpip:",
    /// "enable-verity:", "disable-verity:", "backup:", "restore:", "jdwp", "track-jdwp".
    /// Unscripted, "pm" and "cmd" succeed (in install session 1234; "pm install" needs its file; "pm path" finds
    /// nothing), "am" says that it is starting, "screencap" stores a small PNG image, and the others say nothing.
    void Script(const std::string& serial, const std::string& prefix, const BridgeAnswer& answer);

    /// As Script(), with one answer for each run. The last one stays.
    void ScriptInTurn(const std::string& serial, const std::string& prefix, const std::vector<BridgeAnswer>& answers);

    /// Has the server answer the next `times` requests that begin with `prefix` with "FAIL" and `reason`.
    void Refuse(const std::string& prefix, const std::string& reason, int times = 1);

    /// Every request so far, device switches included, without the version probes that precede them all.
    std::vector<std::string> Requests() const;
    std::vector<BridgeCommand> Commands() const;
    /// Every request over a file-sync connection so far: its id, a blank and its path ("LIST /sdcard/").
    std::vector<std::string> SyncRequests() const;
    void ClearRecords();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
