#include "HostCalls.h"
#include "device/Bridge.h"
#include "device/KorvexAndroidDevice.h"
#include "json/JsonText.h"

namespace {

constexpr const char* kScreenshotOnPhone = "/data/local/tmp/screen.png";
constexpr int kMirrorWidth = 360;
constexpr int kToCard = 1;

struct Verdict {
    const char* text;
    XErrorcode result;
    /// Only a line that holds the text alone, white space aside, counts (HasOwnLine).
    bool ownLine = false;
};

constexpr bool kOwnLine = true;

// The first match decides, without regard to case.
constexpr Verdict kInstallVerdicts[] = {
    {"Success", XErrorcode_Success, kOwnLine},
    {"INSTALL_FAILED_INSUFFICIENT_STORAGE", XErrorcode_NoSpace},
    {"INSTALL_FAILED_INVALID_APK", XErrorcode_InvalidPackage},
    {"INSTALL_FAILED_VERIFICATION_TIMEOUT", XErrorcode_VerificationTimeout},
    {"INSTALL_FAILED_VERIFICATION_FAILURE", XErrorcode_InvalidPackage},
    {"INSTALL_FAILED_OLDER_SDK", XErrorcode_AndroidTooOld},
    {"can't find", XErrorcode_PackageFileMissing},
    {"INSTALL_FAILED_MEDIA_UNAVAILABLE", XErrorcode_MediaUnavailable},
    {"INSTALL_FAILED_ACWF_INCOMPATIBLE", XErrorcode_Incompatible},
    {"INSTALL_CANCELED_BY_USER", XErrorcode_CancelledOnPhone},
    {"INSTALL_FAILED_VERSION_DOWNGRADE", XErrorcode_VersionDowngrade},
    {"device not found", XErrorcode_DeviceNotFound},
    {"device offline", XErrorcode_DeviceOffline},
};

XErrorcode JudgeInstall(const std::string& output)
{
    for (const Verdict& verdict : kInstallVerdicts) {
        if (verdict.ownLine ? HasOwnLine(output, verdict.text) : Mentions(output, verdict.text))
            return verdict.result;
    }
    return XErrorcode_Failure;
}

void PullScreenshot(const std::string& serial, const std::string& localFile)
{
    const std::string onPhone = kScreenshotOnPhone;
    Log("GetScreenShortcut begin");
    RunOnPhone(serial, "shell rm " + onPhone);
    RunOnPhone(serial, "shell screencap -p " + onPhone);
    RunOnPhone(serial, "pull " + onPhone + " " + QuoteForCommandLine(localFile));
    Log("GetScreenShortcut end");
}

} // namespace

XErrorcode CKorvexAndroidDevice::GetScreenShortcut(std::string& image, ProgressSink, std::string&)
{
    return Guarded([&] {
        if (m_connectMode == ConnectMode_Wifi)
            return Fetch(CommandType_GetScreenShortcut, "", image);
        PullScreenshot(AdbSerial(), image);
        return XErrorcode_Success;
    });
}

XErrorcode CKorvexAndroidDevice::GetMirrorScreenShort(std::string& localFile, std::string& reply, int kind)
{
    return Guarded([&] {
        if (kind != CommandType_GetMirrorScreenInfo)
            return InterHttpFileNew(CommandType_GetMirrorScreenShort, json::objectText({{"Width", kMirrorWidth}}),
                                    localFile);
        const XErrorcode result = Fetch(CommandType_GetMirrorScreenInfo, "", reply);
        const StatusWord word = StatusWordIn(reply);
        return word == StatusWord::Refused || word == StatusWord::BadRequest ? XErrorcode_MirrorRefused : result;
    });
}

XErrorcode CKorvexAndroidDevice::SetWallpaper(std::string& path)
{
    return Guarded([&] { return SendAndJudge(CommandType_SetWallpaper, json::objectText({{"Path", path}})); });
}

XErrorcode CKorvexAndroidDevice::SendMsg(std::string& numbers, std::string& content, std::string& messageId)
{
    return Guarded([&] {
        return SendAndJudge(CommandType_SendMsg,
                            json::objectText({{"Content", content}, {"MsgID", messageId}, {"Numbers", numbers}}));
    });
}

XErrorcode CKorvexAndroidDevice::Call(std::string& number)
{
    return Guarded([&] { return SendAndJudge(CommandType_Call, json::objectText({{"Number", number}})); });
}

XErrorcode CKorvexAndroidDevice::DeviceInvoke(std::string& command, std::string& reply)
{
    return Guarded([&] {
        Json::Value request;
        const bool parsed = json::parse(command, request);
        reply.clear();
        if (!parsed)
            return XErrorcode_BadJson;
        if (json::asString(json::member(request, "Msg")) != "RestartDevice")
            return XErrorcode_Unsupported;
        RunOnPhone(AdbSerial(), "reboot");
        return XErrorcode_Success;
    });
}

XErrorcode CKorvexAndroidDevice::StartApp(std::string& component)
{
    return Guarded([&] {
        StartActivity(AdbSerial(), component);
        return XErrorcode_Success;
    });
}

XErrorcode CKorvexAndroidDevice::MoveApp(std::string& package, int toCard)
{
    return Guarded([&] {
        const std::string serial = AdbSerial();
        std::string path;
        RegHelp::GetAppPath(RunOnPhone(serial, "shell pm path " + QuoteForPhoneShell(package)), path);
        if (path.empty())
            return XErrorcode_AppNotInstalled;
        const std::string install = toCard == kToCard ? "shell pm install -r -s " : "shell pm install -r -f ";
        return JudgeInstall(RunOnPhone(serial, install + QuoteForPhoneShell(path)));
    });
}
