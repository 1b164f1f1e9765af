#include "FakeHost.h"
#include "HttpClient.h"
#include "KorvexHttpServer.h"
#include "TestSupport.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <set>

#include <fcntl.h>

using namespace testing;

namespace {

constexpr int kPort = 12100;
constexpr int kMaxBody = 64 * 1024;

/// Notes each event but the closings as its type and what `describe` says, and answers with the default reply.
class Observer final : public HttpServerListen {
public:
    void NotifyHttpMsg(HttpServerInfo* info) override
    {
        if (info->type == 2)
            ++closings;
        else
            events.Add(std::to_string(info->type) + " " + describe(*info));
    }

    std::function<std::string(HttpServerInfo&)> describe = [](HttpServerInfo& info) { return info.GetParam("v"); };
    Recorded<std::string> events;
    std::atomic<int> closings{0};
};

class HttpServer : public Test {
protected:
    void Start(int mode = CKorvexHttpServer::kNotifyMode)
    {
        server.Init(kPort, mode);
        server.AddObserver("", &observer);
        ASSERT_TRUE(server.StartListen());
    }

    static std::string Ask(const std::string& request) { return Exchange(kPort, request); }

    /// No observer sees an OPTIONS request, and by its answer the other clients have had their turn.
    static void LetTheServerRead() { EXPECT_EQ(Ask(HttpText("OPTIONS /?v=unseen")), "200 "); }

    Observer observer;
    Observer other;
    CKorvexHttpServer server;
};

std::string Chunked(const std::vector<std::string>& chunks)
{
    std::ostringstream request;
    request << "POST / HTTP/1.1\r\nHost: desktop\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n"
            << std::hex;
    for (const std::string& chunk : chunks)
        request << chunk.size() << "\r\n" << chunk << "\r\n";
    return request.str() + "0\r\n\r\n";
}

std::set<int> OpenDescriptors()
{
    std::set<int> numbers;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        numbers.insert(std::stoi(entry.path().filename()));
    return numbers;
}

TEST_F(HttpServer, ReadsAVariableFromTheQueryOrElseFromTheBody)
{
    const struct {
        std::string query;
        std::string body;
        std::string value;
    } cases[] = {
        {"?v=query", "v=body", "query"},
        {"?w=query", "w=1&v=body", "body"},
        {"?V=upper&v=second", "", "upper"},
        {"?vv=1&av=2&w=v&v", "", ""},
        {"?v=a+b%20c%26d%2Be=f", "", "a b c&d+e=f"},
        {"?v=%2541", "", "%41"},
        {"", "v=%zz%4", "%zz%4"},
        {"", "v=cut%00off", "cut"},
        {"", "v=" + std::string(600, 'x'), std::string(510, 'x')},
    };
    Start();
    for (const auto& [query, body, value] : cases) {
        EXPECT_EQ(Ask(HttpText("POST /" + query, body)), "200 OK");
        EXPECT_THAT(observer.events.Take(), ElementsAre("1 " + value)) << query << ' ' << body;
    }
}

TEST_F(HttpServer, ShowsTheMethodAndTheHeaders)
{
    observer.describe = [](HttpServerInfo& info) {
        return std::to_string(info.GetHttpType()) + " " + info.GetHead("x-phone");
    };
    Start();
    Ask(HttpText("GET /", "", "X-Phone: Mira\r\n"));
    Ask(HttpText("get /"));
    Ask(HttpText("PUT /"));
    EXPECT_THAT(observer.events.Take(), ElementsAre("1 0 Mira", "1 0 ", "1 1 "));
}

TEST_F(HttpServer, ARequestGivesOneDataEventHoweverItIsSplit)
{
    Start();
    for (const std::string& request : {HttpText("POST /", "w=1&v=whole"), Chunked({"v=wh", "ole"})}) {
        const HttpClient client(kPort);
        for (const char byte : request) {
            EXPECT_THAT(observer.events.All(), IsEmpty());
            client.Send({byte});
            LetTheServerRead();
        }
        EXPECT_EQ(client.Reply(), "200 OK");
        EXPECT_THAT(observer.events.Take(), ElementsAre("1 whole"));
    }
    EXPECT_TRUE(WaitUntil([&] { return observer.closings == 2; }));
}

TEST_F(HttpServer, RequestsOnOneConnectionInheritNothing)
{
    Start();
    const HttpClient client(kPort);
    client.Send("POST /?v=first HTTP/1.1\r\nHost: desktop\r\nContent-Length: 6\r\n\r\nv=body" + HttpText("GET /"));
    EXPECT_THAT(client.Receive(), MatchesRegex("HTTP/1.1 200 .*\r\n\r\nOKHTTP/1.1 200 .*\r\n\r\nOK"));
    EXPECT_THAT(observer.events.Take(), ElementsAre("1 first", "1 "));
}

TEST_F(HttpServer, AClientThatHangsUpAtOnceIsHeardOnlyIfItsRequestWasComplete)
{
    Start();
    const std::string request = HttpText("POST /", "v=whole");
    {
        const HttpClient client(kPort);
        client.Send(request.substr(0, request.size() - 1));
        LetTheServerRead();
    }
    HttpClient(kPort).Send("\x16\x03\x01 no HTTP at all\r\n\r\n");
    HttpClient(kPort).Send(request);
    EXPECT_TRUE(WaitUntil([&] { return observer.closings == 3; }));
    EXPECT_THAT(observer.events.Take(), ElementsAre("1 whole"));
}

TEST_F(HttpServer, RefusesABodyOfMoreThan64KiB)
{
    Start();
    const std::string longest = std::string(kMaxBody - 7, 'x') + "&v=last";
    EXPECT_EQ(Ask(HttpText("POST /", longest)), "200 OK");
    EXPECT_EQ(Ask(Chunked({longest})), "200 OK");
    EXPECT_THAT(observer.events.Take(), ElementsAre("1 last", "1 last"));

    const std::string tooLong = HttpText("POST /?v=refused", longest + "x");
    EXPECT_EQ(Ask(tooLong.substr(0, tooLong.size() - kMaxBody - 1)), "413 ");
    // With a body still on its way, the refusal may be lost as the server hangs up.
    EXPECT_THAT(Ask(tooLong), AnyOf("413 ", ""));
    EXPECT_EQ(Ask(Chunked({longest, "x"})), "");
    EXPECT_THAT(observer.events.Take(), IsEmpty());
}

TEST_F(HttpServer, AHundredSilentConnectionsHoldUpNobodyAndAreDropped)
{
    observer.describe = [this](HttpServerInfo&) { return std::to_string(observer.closings) + " dropped"; };
    Start();
    std::vector<HttpClient> silent;
    while (silent.size() < 100)
        silent.emplace_back(kPort);
    silent.back().Send("GET / HTTP/1.1\r\nHost: de");

    EXPECT_EQ(Ask(HttpText("GET /")), "200 OK");
    EXPECT_THAT(observer.events.Take(), ElementsAre("1 0 dropped"));
    for (const HttpClient& client : silent)
        EXPECT_EQ(client.Receive(), "");
}

TEST_F(HttpServer, AWebSocketUpgradeGivesTheEventOfTypeZero)
{
    Start();
    Ask(HttpText("GET /?v=socket", "",
                 "Upgrade: WebSocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"));
    Ask(HttpText("GET /?v=other", "", "Upgrade: h2c\r\n"));
    EXPECT_THAT(observer.events.Take(), ElementsAre("0 socket", "1 other"));
}

TEST_F(HttpServer, ObserversOfAPathAreCalledBesideThoseOfEveryPathOncePerEntry)
{
    server.AddObserver("msg", &other);
    server.AddObserver("", &observer);
    Start();
    EXPECT_EQ(Ask(HttpText("GET /msg?v=a")), "200 OKOKOK");
    EXPECT_EQ(Ask(HttpText("GET /?v=b")), "200 OKOK");
    EXPECT_EQ(Ask(HttpText("GET /msg/more?v=c")), "200 OKOK");
    EXPECT_THAT(observer.events.Take(), ElementsAre("1 a", "1 a", "1 b", "1 b", "1 c", "1 c"));
    EXPECT_THAT(other.events.Take(), ElementsAre("1 a"));
}

TEST_F(HttpServer, AnObserverThatThrowsCostsNeitherTheNextOneNorTheReply)
{
    other.describe = [](HttpServerInfo&) -> std::string { throw 42; };
    server.AddObserver("", &other);
    Start();
    EXPECT_EQ(Ask(HttpText("GET /?v=a")), "200 OKOK");
    EXPECT_THAT(observer.events.Take(), ElementsAre("1 a"));
}

TEST_F(HttpServer, InRangeModeHandsOverThePathAndTheFirstByte)
{
    observer.describe = [](HttpServerInfo& info) {
        std::string text = info.uri + " from " + std::to_string(info.rangeStart);
        info.SendData(text.data(), static_cast<int>(text.size()));
        return "";
    };
    server.AddObserver("msg", &other);
    Start(CKorvexHttpServer::kRangeMode);
    EXPECT_EQ(Ask(HttpText("GET /a%20film", "", "Range: bytes=1000-\r\n")), "206 /a film from 1000");
    EXPECT_EQ(Ask(HttpText("GET /msg?v=a")), "206 /msg from 0OK");
    EXPECT_THAT(observer.events.Take(), SizeIs(2));
    EXPECT_THAT(other.events.Take(), ElementsAre("1 a"));
}

TEST_F(HttpServer, EveryFailureToListenIsFalseAndLeavesItStartable)
{
    const std::size_t descriptors = CountDescriptors();
    {
        const UniqueFd taken(phone::Listen(kLoopback, kPort));
        for (const int port : {kPort, 0, -1, 65536 + kPort + 1}) {
            EXPECT_EQ(server.Init(port, CKorvexHttpServer::kNotifyMode), 1);
            EXPECT_FALSE(server.StartListen()) << port;
        }
    }
    EXPECT_EQ(CountDescriptors(), descriptors);
    Start();
    EXPECT_EQ(Ask(HttpText("GET /")), "200 OK");
}

TEST_F(HttpServer, HandsNoDescriptorToAChildProcess)
{
    const std::set<int> before = OpenDescriptors();
    Start();
    const HttpClient accepted(kPort);
    Ask(HttpText("GET /"));
    for (const int descriptor : OpenDescriptors()) {
        if (before.count(descriptor) == 0) {
            EXPECT_NE(fcntl(descriptor, F_GETFD), 0) << descriptor;
        }
    }
}

TEST_F(HttpServer, UnInitHangsUpFreesThePortAndForgetsTheObservers)
{
    Start();
    const HttpClient open(kPort);
    LetTheServerRead();
    server.UnInit();
    EXPECT_EQ(open.Receive(), "");
    EXPECT_FALSE(IsListening(kPort));

    server.Init(kPort, CKorvexHttpServer::kNotifyMode);
    ASSERT_TRUE(server.StartListen());
    EXPECT_EQ(Ask(HttpText("GET /")), "200 ");
    EXPECT_THAT(observer.events.All(), IsEmpty());
    EXPECT_EQ(observer.closings, 0);
}

} // namespace
