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
#include <string_view>

namespace {

constexpr std::size_t kMaxValueSize = 510;

// The monitor cannot listen on this or on the next few, so nobody else can reach it.
constexpr int kImpossiblePort = -100;

// A form value ends at its first NUL or after kMaxValueSize bytes.
std::string Bounded(const std::string& value)
{
    return value.substr(0, std::min(value.find('\0'), kMaxValueSize));
}

void CheckDecoding(const std::string& value)
{
    HttpConnection request;
    CAppUtil::URLEncode(value, request.body);
    request.body = "x=&IP=" + request.body + "&ip=other";
    Require(request.Variable("ip") == Bounded(value), "an encoded value is decoded into itself");
}

int HexDigit(char c)
{
    constexpr std::string_view kLower = "0123456789abcdef";
    constexpr std::string_view kUpper = "0123456789ABCDEF";
    const std::size_t lower = kLower.find(c);
    const std::size_t upper = kUpper.find(c);
    if (lower != std::string_view::npos)
        return static_cast<int>(lower);
    return upper != std::string_view::npos ? static_cast<int>(upper) : -1;
}

// Ordinary form decoding: "+" is a space, "%" and two hexadecimal digits of either case is that byte, and any other
// "%" stands for itself.
std::string FormDecoded(std::string_view form)
{
    constexpr int kHexBase = 16;
    constexpr std::size_t kEscapeSize = 3;
    std::string decoded;
    while (!form.empty()) {
        const bool room = form.size() >= kEscapeSize;
        const int high = room ? HexDigit(form[1]) : -1;
        const int low = room ? HexDigit(form[2]) : -1;
        if (form.front() == '%' && high >= 0 && low >= 0) {
            decoded += static_cast<char>(high * kHexBase + low);
            form.remove_prefix(kEscapeSize);
        } else {
            decoded += form.front() == '+' ? ' ' : form.front();
            form.remove_prefix(1);
        }
    }
    return decoded;
}

// Each part of the input between ampersands is a form value as a phone may send it, in forms that the libraries'
// encoder never makes.
void CheckFormDecoding(std::string_view input)
{
    for (std::size_t begin = 0; begin <= input.size();) {
        const std::size_t end = std::min(input.find('&', begin), input.size());
        const std::string_view value = input.substr(begin, end - begin);
        HttpConnection request;
        request.query = "x=&Ip=" + std::string(value);
        request.body = "ip=other";
        Require(request.Variable("ip") == Bounded(FormDecoded(value)), "a form value is decoded as forms are",
                std::string(value));
        begin = end + 1;
    }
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
    CheckFormDecoding(input);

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
