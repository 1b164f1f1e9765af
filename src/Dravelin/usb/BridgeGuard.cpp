// How the monitor keeps its own debug-bridge server on that server's port.

#include "DravelinModule.h"
#include "HostCalls.h"
#include "KorvexDravelin.h"
#include "Pause.h"
#include "ToolOutput.h"
#include "device/Bridge.h"
#include "filesystem/path_utility.h"

#include <boost/regex.hpp>
#include <boost/thread/interruption.hpp>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <locale>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;

/// What our own server answers to the request "KorvexAdb".
constexpr const char* kOwnServerIdentity = "Korvex debug bridge";

/// 0 if nothing listens, or if the listing gives no number that a process could have.
pid_t ListeningProcess()
{
    const std::string sockets = RunIntoFile("netstat -anp | grep 5037", "/tmp/Pendrel/process.log");
    boost::regex listener;
    listener.imbue(std::locale::classic());
    listener.assign(R"(127\.0\.0\.1\.5037\s*\S+\s*LISTEN\s*\S+\s*\S+\s*(\S+))");
    boost::cmatch match;
    pid_t pid = 0;
    if (boost::regex_search(sockets.c_str(), match, listener))
        std::from_chars(match[1].first, match[1].second, pid);
    return pid;
}

bool EndProcess(pid_t pid)
{
    // A negative id would name a whole group, and our own is the host's.
    return pid > 0 && pid != getpid() && kill(pid, SIGKILL) == 0;
}

/// The client starts the server when none answers.
void StartServerIfNone()
{
    RunBridge("devices");
}

void GuardOnce()
{
    boost::this_thread::interruption_point();
    const pid_t pid = ListeningProcess();
    if (pid == 0) {
        StartServerIfNone();
        Pause(500ms);
    } else if (RunBridge("KorvexAdb") == kOwnServerIdentity || !EndProcess(pid)) {
        Pause(100ms);
    }
}

} // namespace

void CKorvexDravelin::ListenAdbEvent()
{
    const std::string reserved = GuardedOr(std::string(), ku::filesystem::path_utility::get_tmp_file);
    Log("ListenAdbEvent begin");
    // An interruption arrives as an exception, and so ends the loop here.
    RunGuarded([this] {
        if (_AtlModuleAndroid.ReadIniNumber("Korvex.UseOtherAdb") == 0) {
            while (!m_stop)
                GuardOnce();
        } else if (!m_stop && ListeningProcess() == 0) {
            StartServerIfNone();
        }
    });
    std::remove(reserved.c_str());
    Log("ListenAdbEvent end");
}
