#include "AdbLib.h"
#include "CommandTest.h"
#include "commands/commandline.h"

#include <csignal>
#include <future>

#include <sys/stat.h>

using namespace std::string_literals;
using testing::ContainsRegex;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

constexpr char kHelpHead[] = "Debug Bridge version 1.0.37\nRevision 0\n\nglobal options:\n";

using Dispatch = CommandTest;
using DispatchWire = WireTest;

TEST(Splitter, QuotesLikeAShellButExpandsNothing)
{
    const std::pair<std::string, Words> cases[] = {
        {" \t ", {}},
        {"  a \t b\t", {"a", "b"}},
        {R"(a'b c'"d e"f '' "")", {"ab cd ef", "", ""}},
        {R"('\"$x' "\"\\\$\`\n'")", {R"(\"$x)", R"("\$`\n')"}},
        {R"(a\ b \; \' end\)", {"a b", ";", "'", "end\\"}},
        {"$HOME ~ * ? [a] `id` #", {"$HOME", "~", "*", "?", "[a]", "`id`", "#"}},
        {"'|&;<>(){}\n' \"$(id)\"", {"|&;<>(){}\n", "$(id)"}},
    };
    for (const auto& [line, words] : cases)
        EXPECT_EQ(split_commandline(line), words) << line;
}

TEST(Splitter, RefusesOpenQuotesAndBareOperators)
{
    for (const char* line : {"a 'b", "a \"b", R"(a "b\")", R"("\)"})
        EXPECT_EQ(split_commandline(line), std::nullopt) << line;
    for (const char c : "|&;<>(){}\n\0"s)
        EXPECT_EQ(split_commandline("a"s + c + "b"), std::nullopt) << int{c};
}

TEST_F(Dispatch, EntryRunsTenWordsOfAnyLengthButNotEleven)
{
    const std::string longWord(1000, 'w');
    std::string output = "before,";
    ExecuteADBCommand("shell echo 3 4 5 6 7 8 9 " + longWord, output);
    EXPECT_EQ(output, "before,3 4 5 6 7 8 9 " + longWord + "\n");

    bridge.ClearRecords();
    output = "before";
    EXPECT_EQ(CapturePrinted([&] { ExecuteADBCommand("shell echo 3 4 5 6 7 8 9 10 11", output); }).out, "");
    EXPECT_THAT(CapturePrinted([&] { ExecuteADBCommand("shell echo 'open", output); }).out, HasSubstr(kHelpHead));
    EXPECT_EQ(output, "before");
    EXPECT_THAT(bridge.Requests(), IsEmpty());
}

TEST_F(Dispatch, QueriesReplaceTheOutputAndArePrinted)
{
    bridge.AddDevice({"emulator-5554", "offline", "", "127.0.0.1", false});
    const struct {
        const char* line;
        const char* request;
        std::string reply;
    } cases[] = {
        {"devices", "host:devices", "PHONE1\tdevice\nemulator-5554\toffline\n"},
        {"devices -l", "host:devices-l", "PHONE1\tdevice usb:1-1\nemulator-5554\toffline unknown\n"},
        {"KorvexAdb", "host:KorvexAdb", kStandinBridgeIdentity},
        {"KorvexAdbClose", "host:KorvexAdbClose", kStandinBridgeIdentity},
        {"connect far:1", "host:connect:far:1", "unable to connect to far:1"},
        {"disconnect", "host:disconnect:", "disconnected everything"},
        {"disconnect far", "host:disconnect:far", "disconnected far"},
        {"-e get-state", "host-local:get-state", "offline"},
        {"-d get-serialno", "host-usb:get-serialno", "PHONE1"},
        {"-s PHONE1 get-devpath", "host-serial:PHONE1:get-devpath", "usb:1-1"},
        {"-d reconnect", "host:reconnect", "reconnecting PHONE1"},
        {"reconnect offline", "host:reconnect-offline", "reconnecting"},
        {"-d forward --list", "host-usb:list-forward", ""},
        {"-d reverse --list", "reverse:list-forward", ""},
        {"server nodaemon fork-server --reply-fd 3 -a -d get-state", "host-usb:get-state", "device"},
        {"-d wait-for-device get-state", "host-usb:get-state", "device"},
    };
    for (const auto& [line, request, reply] : cases) {
        SCOPED_TRACE(line);
        const Outcome outcome = Execute(line, "stale");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(LastRequest(), request);
        EXPECT_EQ(outcome.output, reply);
        EXPECT_THAT(outcome.out, EndsWith(reply + "\n"));
    }
    EXPECT_THAT(Execute("devices").out, HasSubstr("List of devices attached\n"));
}

TEST_F(Dispatch, StreamedServicesAppendToTheOutput)
{
    const std::pair<const char*, const char*> cases[] = {
        {"reboot", "reboot:"},
        {"reboot recovery", "reboot:recovery"},
        {"reboot-bootloader", "reboot:bootloader"},
        {"remount", "remount:"},
        {"usb", "usb:"},
        {"tcpip 5555", "tcpip:5555"},
        {"enable-verity", "enable-verity:"},
        {"disable-verity", "disable-verity:"},
        {"jdwp", "jdwp"},
        {"track-jdwp", "track-jdwp"},
    };
    for (const auto& [line, service] : cases) {
        SCOPED_TRACE(line);
        bridge.Script(kSerial, service, {"said\n"});
        const Outcome outcome = Execute(line, "before,");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(LastRequest(), service);
        EXPECT_EQ(outcome.output, "before,said\n");
        EXPECT_THAT(outcome.out, EndsWith("said\n"));
    }
    bridge.RemoveDevice(kSerial);
    EXPECT_EQ(Execute("track-devices", "before,").output, "before,0000");
}

TEST_F(Dispatch, RefusalsReachTheOutputOnlyFromForwardAndShell)
{
    const std::string error = "error: device not found\n";
    const struct {
        const char* line;
        int status;
        std::string appended;
    } cases[] = {
        {"get-state", 1, ""},
        {"reboot", 1, ""},
        {"features", 1, ""},
        {"reconnect device", 1, ""},
        {"exec-out x", -1, ""},
        {"forward tcp:1 tcp:2", 1, error},
        {"reverse --remove-all", 1, error},
        {"shell ls", 1, error},
    };
    for (const auto& [line, status, appended] : cases) {
        SCOPED_TRACE(line);
        const Outcome outcome = Execute("-s ABSENT "s + line, "before,");
        EXPECT_EQ(outcome.status, status);
        EXPECT_EQ(outcome.err, error);
        EXPECT_EQ(outcome.output, "before," + appended);
    }
}

TEST_F(Dispatch, SenselessLinesGetTheHelpTextAndSendNothing)
{
    for (const char* line : {"",
                             "Devices",
                             "-s",
                             "-sPHONE1 devices",
                             "-H",
                             "-P",
                             "-L",
                             "-Ltcp:1 devices",
                             "-p",
                             "-p '' devices",
                             "--reply-fd",
                             "--reply-fd 2 devices",
                             "tcpip",
                             "sideload",
                             "sideload a b",
                             "forward",
                             "forward tcp:1",
                             "forward --list x",
                             "forward --remove",
                             "reverse --no-rebind tcp:1",
                             "ls",
                             "ls a b",
                             "push a",
                             "pull -a",
                             "install",
                             "install-multiple",
                             "uninstall",
                             "sync boot",
                             "sync data oem",
                             "sync -l data oem",
                             "restore",
                             "keygen",
                             "reconnect now",
                             "reconnect device now",
                             "bugreport a b"}) {
        SCOPED_TRACE(line);
        const Outcome outcome = Execute(line, "before");
        EXPECT_EQ(outcome.status, 1);
        EXPECT_THAT(outcome.out, HasSubstr(kHelpHead));
        EXPECT_EQ(outcome.output, "before");
    }
    EXPECT_THAT(bridge.Requests(), IsEmpty());
}

TEST_F(Dispatch, WrongArgumentsAreNamedAndSendNothing)
{
    const std::string badPort =
        "adb: Env var ANDROID_ADB_SERVER_PORT must be a positive number less than 65535. Got \"";
    const std::string badState = "; expected 'any', 'bootloader', 'device', 'recovery', or 'sideload'\n";
    const std::pair<std::string, std::string> cases[] = {
        {"-L tcp:1 -P 1 devices", "adb: -L is incompatible with -H or -P\n"},
        {"-P 0 devices", badPort + "0\"\n"},
        {"-P65536 devices", badPort + "65536\"\n"},
        {"-L " + std::string(100, 'x') + " devices", "adb: server socket specification is longer than 99 bytes\n"},
        {"devices -x", "Usage: adb devices [-l]\n"},
        {"connect", "Usage: adb connect <host>[:<port>]\n"},
        {"disconnect a b", "Usage: adb disconnect [<host>[:<port>]]\n"},
        {"exec-in", "Usage: adb exec-in command\n"},
        {"ppp", "usage: adb ppp <adb service name> [ppp opts]\n"},
        {"forward tcp:1 tcp:0", "error: Invalid destination port: '0'\n"},
        {"push -z a b", "adb: unrecognized option '-z'\n"},
        {"sync", "adb: Product directory not specified; use -p or define ANDROID_PRODUCT_OUT\n"},
        {"install -r a.zip", "No APK file on command line\n"},
        {"install-multiple a.apk -r", "No APK file on command line\n"},
        {"backup -all -f", "adb: backup -f passed with no filename.\n"},
        {"backup -f x", "adb: backup either needs a list of packages or -all/-shared.\n"},
        {"wait-for-usb-device-x", "adb: couldn't parse 'wait-for' command: wait-for-usb-device-x\n"},
        {"wait-for-flying-device", "adb: unknown type flying; expected 'any', 'local', or 'usb'\n"},
        {"wait-for-x devices", "adb: unknown state x" + badState},
    };
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        const Outcome outcome = Execute(line, "before");
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, message);
        EXPECT_EQ(outcome.output, "before");
    }
    EXPECT_THAT(bridge.Requests(), IsEmpty());
}

TEST_F(Dispatch, InformationIsPrintedAndLeavesTheOutputAlone)
{
    bridge.AddDevice({kSerial, "device", "cmd,unheard_of"});
    const std::pair<const char*, const char*> cases[] = {
        {"version", "\nDebug Bridge version 1.0.37\nRevision 0\n$"},
        {"features", "\ncmd\n$"},
        {"/?", "global options:"},
        {"help",
         "\ngeneral commands:.*\nnetworking:.*\nfile transfer:.*\nshell:.*\napp installation:.*\nbackup/restore:"
         ".*\ndebugging:.*\nsecurity:.*\nscripting:.*\ninternal debugging:.*\nenvironment variables:"},
    };
    for (const auto& [line, pattern] : cases) {
        const Outcome outcome = Execute(line, "before");
        EXPECT_EQ(outcome.status, 0) << line;
        EXPECT_THAT(outcome.out, ContainsRegex(pattern));
        EXPECT_THAT(outcome.out, Not(HasSubstr("unheard_of")));
        EXPECT_EQ(outcome.output, "before") << line;
    }
}

TEST_F(Dispatch, AnyLineHasTheProcessIgnoreBrokenPipes)
{
    std::signal(SIGPIPE, SIG_DFL);
    Execute("version");
    EXPECT_EQ(std::signal(SIGPIPE, SIG_IGN), SIG_IGN);
}

TEST_F(Dispatch, OptionsOutrankTheEnvironment)
{
    const auto specOf = [](const std::string& options) {
        const std::string out = Execute(options + " version").out;
        const std::size_t start = out.find(' ') + 1;
        return out.substr(start, out.find('\n') - start);
    };
    const ScopedEnv noSocket("ADB_SERVER_SOCKET", std::nullopt);
    const ScopedEnv noHost("ANDROID_ADB_SERVER_ADDRESS", std::nullopt);
    const ScopedEnv emptyPort("ANDROID_ADB_SERVER_PORT", "");
    EXPECT_EQ(specOf(""), "tcp:5037");

    const ScopedEnv host("ANDROID_ADB_SERVER_ADDRESS", "there");
    const ScopedEnv port("ANDROID_ADB_SERVER_PORT", "7");
    EXPECT_EQ(specOf(""), "tcp:there:7");

    const ScopedEnv socket("ADB_SERVER_SOCKET", "local:x");
    EXPECT_EQ(specOf(""), "local:x");
    EXPECT_EQ(specOf("-Hhere"), "tcp:here:7");
    EXPECT_EQ(specOf("-P 65535"), "tcp:there:65535");
    EXPECT_EQ(specOf("-L tcp:9"), "tcp:9");
    EXPECT_EQ(specOf("-L " + std::string(99, 'x')), std::string(99, 'x'));
}

TEST_F(Dispatch, SerialComesFromTheEnvironmentOnlyIfNothingElseChoosesADevice)
{
    const ScopedEnv serial("ANDROID_SERIAL", "ENV");
    for (const char* options : {"", "-s A", "-s1A", "-d"})
        Execute(options + " get-state"s);
    EXPECT_THAT(bridge.Requests(), ElementsAre("host-serial:ENV:get-state", "host-serial:A:get-state",
                                               "host-serial:1A:get-state", "host-usb:get-state"));
}

TEST_F(Dispatch, AWaitingCommandNeitherHoldsUpNorSharesSettingsWithOthers)
{
    auto waiting = std::async(std::launch::async, [] {
        std::string output;
        ExecuteADBCommand("-e wait-for-recovery get-serialno", output);
        return output;
    });
    EXPECT_TRUE(WaitUntil([&] { return LastRequest() == "host-local:wait-for-local-recovery"; }));

    std::string output;
    ExecuteADBCommand("-d get-serialno", output);
    EXPECT_EQ(output, kSerial);
    ExecuteADBCommand("-L unknown:x get-serialno", output);

    bridge.AddDevice({"LATE", "recovery", "", "127.0.0.1", false});
    EXPECT_EQ(waiting.get(), "LATE");
}

TEST_F(Dispatch, ForwardsAreAddedListedAndRemoved)
{
    const Outcome added = Execute("-s PHONE1 forward tcp:0 tcp:80", "before");
    EXPECT_EQ(added.status, 0);
    EXPECT_EQ(added.output, "before");
    EXPECT_EQ(LastRequest(), "host-serial:PHONE1:forward:tcp:0;tcp:80");
    const std::size_t lastLine = added.out.rfind('\n', added.out.size() - 2) + 1;
    const std::string target = "tcp:" + std::to_string(std::stoi(added.out.substr(lastLine)));
    EXPECT_EQ(Execute("forward --list").output, "PHONE1 " + target + " tcp:80\n");

    EXPECT_EQ(Execute("forward --no-rebind " + target + " tcp:81").output, "error: cannot bind to " + target + "\n");
    EXPECT_EQ(LastRequest(), "host:forward:norebind:" + target + ";tcp:81");
    EXPECT_EQ(Execute("forward --remove " + target).status, 0);
    EXPECT_EQ(Execute("forward --list").output, "");

    EXPECT_EQ(Execute("reverse tcp:0 tcp:80").status, 0);
    EXPECT_EQ(LastRequest(), "reverse:forward:tcp:0;tcp:80");
    EXPECT_EQ(Execute("-s PHONE1 forward --remove-all").status, 0);
    EXPECT_EQ(LastRequest(), "host-serial:PHONE1:killforward-all");
}

TEST_F(Dispatch, FilesArePushedListedAndPulled)
{
    WriteFile("one", "1");
    WriteFile("-two", "22");
    chmod("one", 0700);
    EXPECT_EQ(Execute("push -p one -- -two /sdcard").status, 0);
    EXPECT_EQ(ReadFile(OnDevice("/sdcard/-two")), "22");
    EXPECT_THAT(Execute("ls /sdcard").out, ContainsRegex(" 00000002 [0-9a-f]{8} -two\n"));

    unlink("one");
    EXPECT_EQ(Execute("pull -a /sdcard/one").status, 0);
    EXPECT_EQ(access("one", X_OK), 0);
    EXPECT_EQ(Execute("pull /sdcard/one copy").status, 0);
    EXPECT_EQ(ReadFile("copy"), "1");
    EXPECT_NE(access("copy", X_OK), 0);
    EXPECT_EQ(Execute("pull /sdcard/absent").status, 1);
}

TEST_F(Dispatch, SyncSendsThePartitionsOfTheProduct)
{
    for (const char* partition : {"system", "oem", "data"})
        WriteFile("out/target/product/toy/"s + partition + "/file", partition);
    const auto onDevice = [&] { return ListFiles(OnDevice("/")); };
    const ScopedEnv noTop("ANDROID_BUILD_TOP", std::nullopt);
    EXPECT_EQ(Execute("-p toy sync").err, "adb: ANDROID_BUILD_TOP not set!\nadb: could not resolve \"-p toy\"\n");

    const ScopedEnv top("ANDROID_BUILD_TOP", local.Path());
    EXPECT_THAT(Execute("-p other sync").err, HasSubstr("/out/target/product/other\" doesn't exist\n"));
    EXPECT_THAT(Execute("-p toy sync -l").out,
                ContainsRegex("would push[^\n]*/system/file.*would push[^\n]*/oem/file.*would push[^\n]*/data/file"));
    EXPECT_THAT(onDevice(), IsEmpty());

    EXPECT_EQ(Execute("-pout/target/product/toy version").status, 0);
    EXPECT_EQ(Execute("sync oem").status, 0) << "the product is remembered";
    EXPECT_THAT(onDevice(), ElementsAre("oem/file"));

    const ScopedEnv product("ANDROID_PRODUCT_OUT", local / "out/target/product/toy");
    EXPECT_EQ(Execute("-p /nowhere sync").status, 1);
    WriteFile("out/target/product/toy/vendor/file", "vendor");
    EXPECT_EQ(Execute("sync").status, 0);
    EXPECT_THAT(onDevice(), ElementsAre("data/file", "oem/file", "system/file", "vendor/file"));
}

TEST_F(Dispatch, KeygenWritesAKeyPair)
{
    std::string output;
    ExecuteADBCommand("keygen key", output);
    EXPECT_THAT(ReadFile("key"), HasSubstr("PRIVATE KEY"));
    EXPECT_TRUE(PathExists("key.pub"));
    EXPECT_EQ(Execute("keygen no/folder").status, 1);
}

TEST_F(Dispatch, ServerIsKilledWithoutBeingStartedForIt)
{
    EXPECT_EQ(Execute("start-server").status, 0);
    bridge.Refuse("host:kill", "busy");
    const Outcome refused = Execute("kill-server");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "error: busy\n");
    EXPECT_EQ(Execute("kill-server").status, 0);
    EXPECT_EQ(LastRequest(), "host:kill");

    bridge.Stop();
    const Outcome again = Execute("kill-server");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "* server not running *\n");
    EXPECT_EQ(Execute("start-server").status, 0) << "starting is not waited for";
    EXPECT_EQ(Execute("-L unknown:x start-server").status, -2);
}

TEST_F(DispatchWire, DeviceIsToldToReconnectWithoutAnAnswerBeingAwaited)
{
    peer.ThenProbe();
    peer.Then([](PeerConnection& client) {
        client.ExpectRequest("host:transport:S");
        client.Send("OKAY");
        client.ExpectRequest("reconnect");
        client.ExpectEnd();
    });
    EXPECT_EQ(Execute("-s S reconnect device").status, 0);
}

TEST_F(DispatchWire, WaitEndsWithTheSecondStatusAndGuardsWhatFollows)
{
    peer.ThenHostRequest("host-serial:S:wait-for-any-device", "OKAYOKAY");
    EXPECT_EQ(Execute("-s S wait-for-device").status, 0);

    peer.ThenHostRequest("host:wait-for-usb-recovery", "OKAYFAIL0004gone");
    const Outcome failed = Execute("wait-for-usb-recovery reboot");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "error: gone\n");
}

TEST_F(DispatchWire, ReplyThatIsCutShortFailsTheQuery)
{
    peer.ThenHostRequest("host:devices", "OKAY0005ab");
    const Outcome outcome = Execute("devices", "stale");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, "ab\0\0\0"s);
}

} // namespace
