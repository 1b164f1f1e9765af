#include "CommandTest.h"
#include "CoreTestSupport.h"

#include <csignal>

#include <sys/stat.h>

using namespace std::string_literals;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;

namespace {

using DeviceCommands = CommandTest;
using DeviceWire = WireTest;

TEST_F(DeviceCommands, LogcatHandsOverTagsAndArgumentsUnexpanded)
{
    const std::string tags = "*:S $(am) `am` \"it's\"";
    const ScopedEnv environment("ANDROID_LOG_TAGS", tags);
    bridge.Script(kSerial, "logcat", {"a line\n"});

    EXPECT_EQ(Execute("longcat -s '$x y'", "before,").output, "before,a line\n");
    Execute("lolcat");
    ASSERT_THAT(RanOnDevice(), ElementsAre(Words{"logcat", "-v", "long", "-s", "$x y"}, Words{"logcat"}));
    EXPECT_EQ(bridge.Commands()[0].input, tags);

    const ScopedEnv noTags("ANDROID_LOG_TAGS", std::nullopt);
    Execute("logcat");
    EXPECT_EQ(LastRequest(), "shell:export ANDROID_LOG_TAGS=''; exec logcat");
}

TEST_F(DeviceCommands, ExecCopiesBytesPastTheOutputString)
{
    const Outcome outcome = Execute("exec-out printf 'a\\0%s' '$b c'");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_THAT(outcome.out, EndsWith("\na\0$b c"s));
    EXPECT_EQ(outcome.output, "");

    WriteFile("input", "typed\n");
    const ScopedStdin input(OpenToRead("input").Get());
    EXPECT_EQ(Execute("exec-in 'read line; am $line'").status, 0);
    EXPECT_THAT(RanOnDevice(), ElementsAre(Words{"am", "typed"}));

    const ScopedStdin unreadable(OpenToRead(".").Get());
    EXPECT_EQ(Execute("exec-in true").status, -1);
}

TEST_F(DeviceWire, ExecInLosesNoInputToACommandThatTalksBack)
{
    const std::string content(4000000, 'x');
    WriteFile("input", content);
    const ScopedStdin input(OpenToRead("input").Get());
    peer.ThenService("exec:store", [&](PeerConnection& device) {
        device.Send("storing\n");
        const std::string received = device.ReadToEnd();
        EXPECT_TRUE(received == content) << received.size() << " bytes";
    });
    EXPECT_EQ(Execute("exec-in store").status, 0);

    peer.ThenService("exec:die", [](PeerConnection& device) {
        device.ExpectEnd();
        device.ResetOnClose();
    });
    EXPECT_EQ(Execute("exec-in die").status, -1);
    peer.Finish();
}

TEST_F(DeviceCommands, RefusedServicesAreNamed)
{
    WriteFile("file", "content");
    const struct {
        const char* line;
        int status;
        const char* message;
    } cases[] = {
        {"unroot", 1, "adb: unable to connect for unroot: device not found\n"},
        {"restore file", -1, "adb: unable to connect for restore: device not found\n"},
        {"ppp dev:tty", 1, "Error: Could not open adb service: dev:tty. Error: device not found\n"},
        {"sideload file", 1,
         "loading: 'file'...\nconnecting...\nfalling back to older sideload method...\nerror: device not found\n"},
        {"install-multiple a.apk", 1, "error: device not found\nConnect error for create: device not found\n"},
    };
    for (const auto& [line, status, message] : cases) {
        const Outcome outcome = Execute("-s ABSENT "s + line);
        EXPECT_EQ(outcome.status, status) << line;
        EXPECT_EQ(outcome.err, message);
    }
}

TEST_F(DeviceCommands, BackupStoresTheStream)
{
    const std::string archive = Patterned(100000);
    bridge.Script(kSerial, "backup:", {archive});
    const Outcome outcome = Execute("backup -all");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_THAT(outcome.out, EndsWith("Now unlock your device and confirm the backup operation...\n"));
    EXPECT_TRUE(ReadFile("backup.ab") == archive);

    WriteFile("other", archive + "longer");
    EXPECT_EQ(Execute("backup app -f other -f x").status, 0);
    EXPECT_EQ(LastRequest(), "backup: 'app' '-f' 'x'");
    EXPECT_TRUE(ReadFile("other") == archive);
    struct stat status {};
    stat("other", &status);
    EXPECT_EQ(status.st_mode & 0777 & ~0640, 0U);

    EXPECT_EQ(Execute("backup -f no/folder -all").err,
              "adb: backup unable to create file 'no/folder': No such file or directory\n");
}

TEST_F(DeviceCommands, RefusedBackupKeepsTheEarlierArchive)
{
    WriteFile("backup.ab", "earlier");
    bridge.Refuse("backup:", "closed");
    const Outcome outcome = Execute("backup -all");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "adb: unable to connect for backup: closed\n");
    EXPECT_EQ(ReadFile("backup.ab"), "earlier");
}

TEST_F(DeviceCommands, FullDiskFailsBackupAndExecOut)
{
    bridge.Script(kSerial, "backup:", {Patterned(100000)});
    bridge.Script(kSerial, "am", {Patterned(100000)});
    const ScopedFileSizeLimit limit(50000);
    const Outcome outcome = Execute("backup -all");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "adb: backup to 'backup.ab' failed: File too large\n");
    EXPECT_EQ(Execute("exec-out am").status, -1);
}

TEST_F(DeviceWire, ConnectionThatIsResetFailsBackupAndRoot)
{
    peer.ThenService("backup: '-all'", [](PeerConnection& device) {
        EXPECT_TRUE(WaitUntil([] { return PathExists("backup.ab"); }));
        device.ResetOnClose();
    });
    EXPECT_EQ(Execute("backup -all").status, 1);

    peer.ThenService("root:", [](PeerConnection& device) { device.ResetOnClose(); });
    EXPECT_EQ(Execute("root").status, 1);
}

TEST_F(DeviceCommands, RestoreSendsTheArchiveAndPrintsTheReply)
{
    const std::string archive = Patterned(100000);
    WriteFile("archive", archive);
    bridge.Script(kSerial, "restore:", {"restored\n"});
    const Outcome outcome = Execute("restore archive");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_THAT(outcome.out, EndsWith("confirm the restore operation.\nrestored\n"));
    EXPECT_TRUE(ReadFile(OnDevice("/restored")) == archive);

    for (const char* line : {"restore absent", "restore ."})
        EXPECT_EQ(Execute(line).status, -1) << line;
}

TEST_F(DeviceWire, DeviceThatHangsUpFailsRestore)
{
    peer.ThenService("restore:", [](PeerConnection&) {});
    const Outcome outcome = Execute("restore /dev/zero");
    EXPECT_EQ(outcome.status, -1);
    EXPECT_THAT(outcome.err, HasSubstr("adb: restore from '/dev/zero' failed: "));
}

TEST_F(DeviceCommands, SideloadServesBlocksOrFallsBackToSendingTheWhole)
{
    const std::string package = Patterned(150000);
    WriteFile("ota", package);
    const Outcome served = Execute("sideload ota");
    EXPECT_EQ(served.status, 0);
    EXPECT_EQ(LastRequest(), "sideload-host:150000:65536");
    EXPECT_THAT(served.out, EndsWith("\rserving: 'ota'  (~47%)    \rTotal xfer: 1.00x" + std::string(13, ' ') + "\n"));
    EXPECT_TRUE(ReadFile(OnDevice("/sideloaded")) == package);

    WriteFile(OnDevice("/sideloaded"), "");
    bridge.Refuse("sideload-host:", "unknown");
    const Outcome sent = Execute("sideload ota");
    EXPECT_EQ(sent.status, 0);
    EXPECT_EQ(LastRequest(), "sideload:150000");
    EXPECT_THAT(sent.out, EndsWith("sending: 'ota'   88%    \rsending: 'ota'  100%    \r\n"));
    EXPECT_TRUE(ReadFile(OnDevice("/sideloaded")) == package);

    EXPECT_EQ(Execute("sideload absent").status, 1);
}

TEST_F(DeviceWire, SideloadIsNoSuccessUnlessTheDeviceSaysSo)
{
    WriteFile("ota", "abc");
    peer.ThenService("sideload-host:3:65536", [](PeerConnection& device) {
        device.Send("00000000");
        device.Expect("abc");
        device.Send("DONE");
    });
    const Outcome cutShort = Execute("sideload ota");
    EXPECT_EQ(cutShort.status, 1);
    EXPECT_THAT(cutShort.err, HasSubstr("* failed to read command: "));

    peer.ThenHostRequest("host:transport-any", "FAIL0000");
    peer.ThenService("sideload:3", [](PeerConnection& device) {
        device.Expect("abc");
        device.Send("FAIL0003bad");
    });
    const Outcome rejected = Execute("sideload ota");
    EXPECT_EQ(rejected.status, 1);
    EXPECT_THAT(rejected.err, EndsWith("* error response 'bad' *\n"));
}

TEST_F(DeviceWire, SideloadServesNothingOutsideTheFile)
{
    WriteFile("ota", Patterned(65536));
    const std::pair<std::string, std::string> cases[] = {
        {"00000001", "* attempt to read block 1 past end\n"},
        {"00065536", "* attempt to read block 65536 past end\n"},
        {"-0000001", "* attempt to read block -1 past end\n"},
        {"nonsense", "* failed to read command: Bad message\n"},
    };
    for (const auto& [request, message] : cases) {
        peer.ThenService("sideload-host:65536:65536", [bytes = request](PeerConnection& device) {
            device.Send(bytes);
            device.ExpectEnd();
        });
        const Outcome outcome = Execute("sideload ota");
        EXPECT_EQ(outcome.status, 1) << request;
        EXPECT_THAT(outcome.err, EndsWith(message));
    }
}

TEST_F(DeviceCommands, RootPrintsAReplyOfLessThan256Bytes)
{
    const Outcome unrooted = Execute("unroot");
    EXPECT_EQ(unrooted.status, 0);
    EXPECT_THAT(unrooted.out, EndsWith("restarting as non-root\n"));
    EXPECT_EQ(unrooted.output, "");

    bridge.ScriptInTurn(kSerial, "root:", {{""}, {std::string(255, 'x')}, {std::string(256, 'x')}});
    EXPECT_EQ(Execute("root").status, 0);
    EXPECT_EQ(Execute("root").status, 0);
    const Outcome tooLong = Execute("root");
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_EQ(tooLong.err, "adb: unexpected output length for root\n");
}

TEST_F(DeviceWire, PppDaemonGetsTheConnectionAsItsInputAndOutput)
{
    WriteFile("bin/pppd", "#!/bin/sh\nread line; echo \"$line $*\"\n");
    chmod("bin/pppd", 0700);
    const ScopedEnv path("PATH", "bin");
    peer.ThenService("dev:tty", [](PeerConnection& device) {
        device.Send("hello\n");
        EXPECT_EQ(device.ReadToEnd(), "hello nodetach noauth\n");
    });
    EXPECT_EQ(Execute("ppp dev:tty nodetach noauth").status, 0);
    peer.Finish();
}

TEST_F(DeviceWire, EmulatorConsoleGetsTokenCommandAndQuit)
{
    const ScopedEnv home("HOME", ".");
    const std::string serial = "emulator-" + std::to_string(peer.Port());
    const auto thenConsole = [&](const std::string& text) {
        peer.Then([text](PeerConnection& console) {
            console.Expect(text);
            console.Send("OK\n");
        });
    };
    thenConsole("kill\nquit\n");
    EXPECT_EQ(Execute("-s " + serial + " emu kill").status, 0);

    WriteFile(".emulator_console_auth_token", "secret");
    const std::string listing = "PHONE\tdevice\n" + serial + "\tdevice\n";
    peer.ThenHostRequest("host:devices", "OKAY0040" + listing + std::string(0x40 - listing.size(), '\n'));
    thenConsole("auth secret\nsms send 1\nquit\n");
    EXPECT_EQ(Execute("emu sms send 1").status, 0);
}

TEST_F(DeviceCommands, EmulatorMustBeUnambiguous)
{
    bridge.AddDevice({"emulator-70000"});
    EXPECT_EQ(Execute("emu kill").err, "error: no emulator detected\n");
    bridge.AddDevice({"emulator-1"});
    EXPECT_THAT(Execute("emu kill").err, HasSubstr("error: could not connect to TCP port 1: "));
    bridge.AddDevice({"emulator-2"});
    EXPECT_EQ(Execute("emu kill").err, "error: more than one emulator detected; use -s\n");
    EXPECT_EQ(Execute("-s PHONE1 emu kill").status, 1);
}

} // namespace
