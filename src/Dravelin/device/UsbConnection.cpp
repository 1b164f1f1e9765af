#include "Ascii.h"
#include "DravelinModule.h"
#include "HostCalls.h"
#include "Pause.h"
#include "USBDevice.h"
#include "device/Bridge.h"
#include "device/KorvexAndroidDevice.h"
#include "filesystem/path_utility.h"
#include "format_utility.h"

using namespace std::chrono_literals;
using ku::filesystem::path_utility;

namespace {

enum Step {
    Step_Search = 1,
    Step_Install = 3,
    Step_Start = 4,
    Step_Count = 4
};

constexpr int kSearchAttempts = 3;
constexpr int kInstallAttempts = 3;
constexpr int kForwardAttempts = 100;
constexpr int kFoldersAboveExecutable = 5;

/// Waits until the phone `serial` is ready for commands. An empty `serial` is filled with the first phone that is.
/// Other phones on the cable count as not listed, so that nothing meant for one phone can reach another.
XErrorcode FindPhone(std::string& serial)
{
    bool listed = false;
    for (int attempt = 0; attempt < kSearchAttempts; ++attempt) {
        Pause(1s);
        RunBridge("KorvexAdb");
        std::vector<ADBFindDeviceStr> phones;
        InterGetAdbDevice(phones);
        listed = false;
        for (const ADBFindDeviceStr& phone : phones) {
            if (!serial.empty() && phone.serial != serial)
                continue;
            if (phone.state == "device") {
                serial = phone.serial;
                return XErrorcode_Success;
            }
            listed = true;
        }
        if (!listed)
            Pause(2s);
    }
    return listed ? XErrorcode_DeviceOffline : XErrorcode_NoPhone;
}

bool NeedsInstalling(const std::string& serial, const std::string& package)
{
    std::string version = "0";
    RegHelp::GetPackageVersionID(RunOnPhone(serial, "shell dumpsys package " + QuoteForPhoneShell(package)), version);
    const int installed = ku::text::format_utility_t<char>::str_to_sint32(version.c_str());
    return installed == 0 || installed < _AtlModuleAndroid.ReadIniNumber("Korvex.ApkVersion");
}

/// Relative to the working directory where the executable's folder is not known.
std::string CompanionPackagePath()
{
    std::string folder = path_utility::get_current_exe_dir();
    for (int level = 0; level < kFoldersAboveExecutable; ++level)
        folder = path_utility::get_upper_dir(folder.c_str());
    return path_utility::combine(folder.c_str(), "Resources/pendrel.apk", "/");
}

XErrorcode InstallCompanion(const std::string& serial)
{
    const std::string path = CompanionPackagePath();
    Log(path);
    XErrorcode failure = XErrorcode_NoPhone;
    for (int attempt = 0; attempt < kInstallAttempts; ++attempt) {
        const std::string output = RunOnPhone(serial, "install -r -f " + QuoteForCommandLine(path));
        if (HasOwnLine(output, "Success"))
            return XErrorcode_Success;
        if (Mentions(output, "INSTALL_FAILED_INSUFFICIENT_STORAGE"))
            return XErrorcode_InstallRefused;
        if (Mentions(output, "INSTALL_CANCELED_BY_USER"))
            failure = XErrorcode_InstallRefused;
        Pause(2s);
    }
    return failure;
}

/// What a refused forward means. The first match decides, without regard to case; any other refusal is a failure.
constexpr std::pair<const char*, XErrorcode> kForwardRefusals[] = {
    {"device offline", XErrorcode_DeviceOffline},
    {"device unauthorized", XErrorcode_DeviceOffline},
};

/// The debug-bridge client writes to the output of a forward only to say why the server refused it.
XErrorcode JudgeForward(const std::string& output)
{
    if (IsBlank(output))
        return XErrorcode_Success;
    for (const auto& [text, result] : kForwardRefusals) {
        if (Mentions(output, text))
            return result;
    }
    return XErrorcode_Failure;
}

struct Forwarded {
    XErrorcode result;
    int port;
};

/// Forwards `localPort`, or a new one if there is none or it is taken, and gives whether the server forwarded it and
/// the port that it came to. After giving up on taken ports that is kNoPort, so that no request goes to the program
/// that holds the last one tried.
Forwarded Forward(const std::string& serial, int localPort, int phonePort)
{
    constexpr int kNoPort = CKorvexAndroidDevice::kNoPort;
    for (int attempt = 0; attempt < kForwardAttempts; ++attempt) {
        if (attempt > 0 || localPort == kNoPort)
            localPort = _AtlModuleAndroid.GetNextLocalPort();
        if (localPort == 0)
            break;
        const std::string command = "forward tcp:" + std::to_string(localPort) + " tcp:" + std::to_string(phonePort);
        const std::string output = RunOnPhone(serial, command);
        if (!Mentions(output, "cannot bind"))
            return {JudgeForward(output), localPort};
    }
    return {XErrorcode_Failure, kNoPort};
}

} // namespace

XErrorcode CKorvexAndroidDevice::ConnectOverUsb(const ProgressSink& progress, const std::string& text)
{
    const auto report = [&](Step step) { ReportProgress(progress, Step_Count, step, text.c_str(), 0, 0); };
    const CompanionSettings companion = _AtlModuleAndroid.Companion();

    Log("android device connecttodevice usb way");
    report(Step_Search);
    std::string serial = AdbSerial();
    if (const XErrorcode failure = FindPhone(serial))
        return failure;
    {
        const std::lock_guard lock(m_mutex);
        m_descriptor->m_adbSerial = serial;
    }

    Log("android device connecttodevice install apk");
    report(Step_Install);
    if (NeedsInstalling(serial, companion.package)) {
        if (const XErrorcode failure = InstallCompanion(serial))
            return failure;
    }

    report(Step_Start);
    if (Mentions(StartActivity(serial, std::string(companion.package) + "/" + companion.activity), "error"))
        return XErrorcode_StartFailed;
    Pause(500ms);
    return InterAndroidForward();
}

XErrorcode CKorvexAndroidDevice::InterAndroidForward()
{
    const CompanionSettings companion = _AtlModuleAndroid.Companion();
    const std::string serial = AdbSerial();
    const Forwarded http = Forward(serial, m_httpPort, companion.httpPort);
    m_httpPort = http.port;
    if (http.result != XErrorcode_Success)
        return http.result;
    const Forwarded second = Forward(serial, m_secondPort, companion.secondPort);
    m_secondPort = second.port;
    return second.result;
}
