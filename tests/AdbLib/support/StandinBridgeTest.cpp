// What the other tests take for granted of the stand-in server. No code of the client takes part.

#include "BridgeTest.h"
#include "Loopback.h"
#include "Stage.h"

#include <gmock/gmock.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

std::string Framed(const std::string& request)
{
    char length[20];
    std::snprintf(length, sizeof length, "%04zx", request.size());
    return length + request;
}

UniqueFd Send(int port, const std::string& bytes)
{
    UniqueFd socket = loopback::Connect(loopback::kLocalhost, port);
    EXPECT_TRUE(stage::WriteAll(socket.Get(), bytes));
    return socket;
}

std::string OnPhone(const std::string& service)
{
    return Framed("host:transport:PHONE1") + Framed(service);
}

class Standin : public BridgeTest {
protected:
    std::string Exchange(const std::string& bytes) const { return stage::ReadUpTo(Send(bridge.Port(), bytes).Get()); }
};

TEST_F(Standin, AnswersInTheBytesOfEachProtocol)
{
    bridge.AddDevice({"10.0.0.2:5555", "offline"});
    bridge.Refuse("host:features", "not today");
    const std::pair<std::string, std::string> cases[] = {
        {"000chost:devices", "OKAY0024PHONE1\tdevice\n10.0.0.2:5555\toffline\n"},
        {"000dhost:features", "FAIL0009not today"},
        {"000dhost:features", "FAIL0014more than one device"},
        {Framed("host-serial:10.0.0.2:5555:features"), "FAIL000edevice offline"},
        {OnPhone("shell:echo a; echo b >&2"), "OKAYOKAYa\nb\n"},
        {OnPhone("shell,v2,raw:read x; echo $x >&2; exit 7") + "\0\2\0\0\0hi\4\0\0\0\0"s,
         "OKAYOKAY\2\3\0\0\0hi\n\3\1\0\0\0\7"s},
        {OnPhone("shell,v2,pty:test -t 0 && : </dev/tty"), "OKAYOKAY\3\1\0\0\0\0"s},
        {OnPhone("sync:") + "SEND\x08\0\0\0/a,33188DATA\2\0\0\0hiDONE-<KZSTAT\2\0\0\0/aRECV\2\0\0\0/aQUIT\0\0\0\0"s,
         "OKAYOKAYOKAY\0\0\0\0STAT\xa4\x81\0\0\2\0\0\0-<KZDATA\2\0\0\0hiDONE\0\0\0\0"s},
    };
    for (const auto& [request, reply] : cases)
        EXPECT_EQ(Exchange(request), reply) << request;
}

TEST_F(Standin, CommandsAnswerAsScriptedAndAreRecordedWordByWord)
{
    bridge.Script(kSerial, "pm", {"any "});
    bridge.ScriptInTurn(kSerial, "pm path", {{"first "}, {"then "}});
    EXPECT_EQ(Exchange(OnPhone("shell:pm path 'a b' ''; pm list; pm path; pm path")), "OKAYOKAYfirst any then then ");
    EXPECT_THAT(bridge.Commands().at(0).words, ElementsAre("pm", "path", "a b", ""));
}

TEST_F(Standin, CommandsTouchNothingOutsideTheDevice)
{
    WriteFile("precious", "mine");
    std::filesystem::create_symlink(local.Path(), OnDevice("/link"));
    for (const std::string& path : {local / "precious", "../../../.." + local / "precious", "/link/precious"s})
        Exchange(OnPhone(("shell:screencap -p " + path).append("; rm ").append(path)));
    EXPECT_EQ(bridge.Commands().size(), 6u);
    EXPECT_EQ(ReadFile("precious"), "mine");
    EXPECT_THAT(Exchange(OnPhone("shell:ls")), HasSubstr("not found"));
}

TEST_F(Standin, TheFileServiceTouchesNothingOutsideTheDevice)
{
    WriteFile("precious", "mine");
    std::filesystem::create_symlink(local.Path(), OnDevice("/link"));
    std::filesystem::create_symlink(local / "precious", OnDevice("/direct"));
    const auto record = [](const char* id, const std::string& payload) {
        return id + std::string{static_cast<char>(payload.size()), 0, 0, 0} + payload;
    };
    for (const std::string& path : {"../.." + local / "precious", "/link/precious"s, "/link/new/file"s, "/direct"s}) {
        const std::string reply = Exchange(OnPhone("sync:") + record("RECV", path) + record("SEND", path + ",33188") +
                                           record("DATA", "theirs") + record("DONE", "") + record("QUIT", ""));
        EXPECT_THAT(reply, testing::StartsWith("OKAYOKAYFAIL")) << path;
    }
    EXPECT_EQ(ReadFile("precious"), "mine");
    EXPECT_FALSE(PathExists("new"));
}

TEST_F(Standin, ListensOnOneLoopbackAddressOnly)
{
    // A socket that listened on every interface would answer here as well.
    EXPECT_FALSE(loopback::Connect("127.0.0.2", bridge.Port()));
    EXPECT_TRUE(loopback::Connect("127.0.0.1", bridge.Port()));
}

TEST_F(Standin, AForwardRelaysToTheAddressOfItsDevice)
{
    bridge.AddDevice({kSerial, "device", "", "127.0.0.7"});
    const UniqueFd phone = loopback::Listen("127.0.0.7", 0);
    const std::string reply =
        Exchange(Framed("host:forward:tcp:0;tcp:" + std::to_string(loopback::PortOf(phone.Get()))));
    ASSERT_EQ(reply.substr(0, 8), "OKAYOKAY");

    const UniqueFd caller = Send(std::stoi(reply.substr(12)), "ping");
    shutdown(caller.Get(), SHUT_WR);
    UniqueFd callee = loopback::Accept(phone.Get());
    EXPECT_EQ(stage::ReadUpTo(callee.Get()), "ping");
    stage::WriteAll(callee.Get(), "pong");
    callee.Reset();
    EXPECT_EQ(stage::ReadUpTo(caller.Get()), "pong");
}

TEST(StandinLifetime, ServerAndShellsEndWithAnOwnerThatIsKilled)
{
    const TempDir folder;
    const ScopedEnv stageGoesInThere("TMPDIR", folder.Path());
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const UniqueFd watched(ends[0]);
    UniqueFd inherited(ends[1]);

    const pid_t owner = fork();
    if (owner == 0) {
        fcntl(inherited.Get(), F_SETFD, 0);
        StandinBridge bridge;
        bridge.AddDevice({"PHONE1"});
        bridge.Start();
        const UniqueFd shell = Send(bridge.Port(), OnPhone("shell:echo up; kill -STOP $$"));
        stage::WriteAll(inherited.Get(), stage::ReadUpTo(shell.Get(), 10));
        raise(SIGKILL);
    }
    inherited.Reset();

    // The pipe ends only when the owner, the server and the shell have all gone.
    EXPECT_EQ(stage::ReadUpTo(watched.Get()), "OKAYOKAYup");
    EXPECT_EQ(waitpid(owner, nullptr, 0), owner);
}

} // namespace
