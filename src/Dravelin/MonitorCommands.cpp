// The JSON commands of CKorvexDravelin::MonitorInvoke.

#include "AppUtil.h"
#include "Companion.h"
#include "DravelinModule.h"
#include "HostCalls.h"
#include "KorvexDravelin.h"
#include "QRGenerator.h"
#include "backup/AndroidBackupParse.h"
#include "json/JsonText.h"
#include "records/JsonCovert.h"

#include <cstdio>
#include <functional>

namespace {

struct Invocation {
    std::string Text(const char* name) const { return json::asString(json::member(request, name)); }

    CKorvexDravelin& monitor;
    const Json::Value& request;
    std::string& result;
};

XErrorcode QRCodeConnect(const Invocation& call)
{
    return call.monitor.StartPairing(CAppUtil::ParseIP(call.Text("Code"))) ? XErrorcode_Success : XErrorcode_Failure;
}

std::string PairingPayload()
{
    // The port has to be known even if the monitor's Init has not run.
    _AtlModuleAndroid.Init();
    std::vector<std::string> addresses;
    CAppUtil::GetLocalIPList(addresses);
    Json::Value list(Json::arrayValue);
    for (const std::string& address : addresses)
        list.append(address);
    return json::toSimpleString(
        json::object({{"type", CommandType_QRCodeConnect}, {"port", _AtlModuleAndroid.DesktopPort()}, {"ip", list}}));
}

XErrorcode GenerateQRCode(const Invocation& call)
{
    const std::string payload = PairingPayload();
    const int width = json::asInt(json::member(call.request, "Width"));
    Log(payload);
    std::puts("-----------------------generate qrcode 1");
    const bool written = CQRGenerator::GenerateQRCode(payload, call.Text("SavePath"), width);
    std::puts("-----------------------generate qrcode 2");
    if (written)
        Log("GenerateQRCode success");
    Log("GenerateQRCode end");
    return written ? XErrorcode_Success : XErrorcode_Unsupported;
}

bool SummariseBackup(CAndroidBackupParse& parser, const std::string& folder, std::string& out)
{
    if (!parser.LoadBackup(folder))
        return false;
    parser.m_backupInfo->Directory = folder;
    parser.m_backupInfo->Platform = DevicePlatform_Android;
    CJsonConvert::JsonConvert(parser.m_backupInfo, out);
    return true;
}

template <auto Reader>
XErrorcode ReadBackup(const Invocation& call)
{
    CAndroidBackupParse parser;
    std::string out;
    if (!std::invoke(Reader, parser, call.Text("Path"), out))
        return XErrorcode_BackupUnreadable;
    call.result = std::move(out);
    return XErrorcode_Success;
}

struct Command {
    const char* word;
    XErrorcode (*run)(const Invocation&);
};

constexpr Command kCommands[] = {
    {"QRCodeConnect", QRCodeConnect},
    {"GenerateQRCode", GenerateQRCode},
    {"ParseBackupInfo", ReadBackup<SummariseBackup>},
    {"ParseBackupViewInfo", ReadBackup<&CAndroidBackupParse::LoadBackupView>},
    {"ParseContactBackupInfo", ReadBackup<&CAndroidBackupParse::GetContactInfo>},
    {"ParseSMSBackupInfo", ReadBackup<&CAndroidBackupParse::GetSMSInfo>},
    {"ParseCallHisBackupInfo", ReadBackup<&CAndroidBackupParse::GetCallHistoryInfo>},
    {"GetAllBackupsInfo", ReadBackup<&CAndroidBackupParse::GetAllBackupsFromDir>},
};

} // namespace

XErrorcode CKorvexDravelin::MonitorInvoke(std::string& request, std::string& result)
{
    return Guarded([&] {
        Log(request);
        Json::Value root;
        if (!json::parse(request, root))
            return XErrorcode_BadJson;
        const Invocation call{*this, root, result};
        const std::string word = call.Text("Msg");
        for (const Command& command : kCommands) {
            if (word == command.word)
                return command.run(call);
        }
        return XErrorcode_Unsupported;
    });
}
