// The input is a request to the pairing server: its query, a line feed and its body. It also serves as a pairing code.

#include "AppUtil.h"
#include "DravelinModule.h"
#include "FakeHost.h"
#include "Fence.h"
#include "Fuzzer.h"
#include "HttpConnection.h"
#include "KorvexDravelin.h"
#include "TestSupport.h"
#include "json/JsonText.h"

#include <regex>

namespace {

constexpr std::size_t kMaxValueSize = 510;

// The monitor cannot listen on this or on the next few, so nobody else can reach it.
constexpr int kImpossiblePort = -100;

void CheckDecoding(const std::string& value)
{
    HttpConnection request;
    CAppUtil::URLEncode(value, request.body);
    request.body = "x=&IP=" + request.body + "&ip=other";
    Require(request.Variable("ip") == value.substr(0, std::min(value.find('\0'), kMaxValueSize)),
            "an encoded value is decoded into itself");
}

void SendNotice(CKorvexDravelin& monitor, const std::string& input)
{
    CKorvexHttpServer server;
    server.AddObserver("", &monitor);
    HttpConnection request;
    request.server = &server;
    request.method = "POST";
    request.query = input.substr(0, input.find('\n'));
    request.body = input.substr(std::min(request.query.size() + 1, input.size()));
    for (const auto event : {CKorvexHttpServer::Event::DataReceived, CKorvexHttpServer::Event::Request})
        CKorvexHttpServer::ev_handler(request, event);
    Require(request.reply == "OK", "every request is answered");
}

void SendCode(CKorvexDravelin& monitor, const std::string& code)
{
    std::string request = json::objectText({{"Msg", "QRCodeConnect"}, {"Code", code}});
    std::string result;
    monitor.MonitorInvoke(request, result);
}

void RequirePlainAddress(IKorvexDevice& device)
{
    static const std::string kByte = R"((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d))";
    static const std::regex kUrl("http://(" + kByte + R"(\.){3})" + kByte + R"(:-?\d+/path\?.*)");
    std::string url;
    device.GetMediaPlayUrl(url, "/path");
    Require(std::regex_match(url, kUrl), "a phone's address is dotted IPv4", url);
}

} // namespace

void Fuzz(const std::string& input)
{
    static const TempDir s_dataFolder;
    const Fence fence(s_dataFolder.Path());
    CheckDecoding(input);

    const auto sink = boost::make_shared<RecordingEvents>();
    {
        _AtlModuleAndroid.Init();
        _AtlModuleAndroid.SetDesktopPort(kImpossiblePort);
        CKorvexDravelin monitor;
        monitor.Init(0, s_dataFolder.Path(), sink);
        SendNotice(monitor, input);
        SendCode(monitor, input);
    }

    const std::vector<DeviceEvent> arrivals = sink->events.All();
    Require(arrivals.size() == 1 || arrivals.size() == 2, "a code pairs one phone, and a notice at most one");
    for (const DeviceEvent& arrival : arrivals)
        RequirePlainAddress(*arrival.device);
}
