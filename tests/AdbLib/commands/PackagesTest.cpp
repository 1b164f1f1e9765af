#include "commands/packages.h"

#include "CommandTest.h"

#include <sys/stat.h>

using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

namespace {

using Packages = CommandTest;

TEST_F(Packages, InstallPushesTheLastPackageAndRemovesItAfterwards)
{
    const std::string content = Patterned(100000);
    WriteFile("dir/it's $(my) app.APK", content);
    const std::string onDevice = "/data/local/tmp/it's $(my) app.APK";

    const Outcome outcome = Execute("install -r x.apk \"dir/it's $(my) app.APK\" -f", "before,");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, "before,Success\n");
    ASSERT_THAT(RanOnDevice(),
                ElementsAre(Words{"pm", "install", "-r", "x.apk", onDevice, "-f"}, Words{"rm", "-f", onDevice}));
    EXPECT_TRUE(bridge.Commands()[0].input == content);
    EXPECT_FALSE(PathExists(OnDevice(onDevice)));
}

TEST_F(Packages, InstallOnTheCardPassesOnTheVerdict)
{
    WriteFile("a.apk", "a");
    bridge.Script(kSerial, "pm install", {"Failure [FULL]\n", "", 1});
    const Outcome outcome = Execute("install -s a.apk");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, "Failure [FULL]\n");
    EXPECT_THAT(bridge.Requests(), Contains("shell,v2:pm 'install' '-s' '/sdcard/tmp/a.apk'"));
}

TEST_F(Packages, FailedPushSkipsThePackageManager)
{
    EXPECT_EQ(Execute("install absent.apk").status, -1);
    EXPECT_THAT(RanOnDevice(), ElementsAre(Words{"rm", "-f", "/data/local/tmp/absent.apk"}));
}

TEST_F(Packages, UninstallRefusesToKeepData)
{
    const auto throughService = [](const Words& words) {
        return Observe([&](std::string& output) { return uninstall_app(TransportType_Any, nullptr, words, output); });
    };
    const Outcome legacy = Execute("uninstall app -k");
    EXPECT_EQ(legacy.status, 1);
    EXPECT_THAT(legacy.out, EndsWith("execute 'adb shell pm uninstall -k'\n."));
    const Outcome streamed = throughService({"uninstall", "-k", "app"});
    EXPECT_EQ(streamed.status, 1);
    EXPECT_THAT(streamed.out, EndsWith("execute 'adb shell cmd package uninstall -k'.\n"));
    EXPECT_THAT(bridge.Requests(), IsEmpty());

    EXPECT_EQ(Execute("uninstall 'a; rm b'").output, "Success\n");
    EXPECT_EQ(throughService({"uninstall", "app"}).output, "Success\n");
    EXPECT_THAT(RanOnDevice(),
                ElementsAre(Words{"pm", "uninstall", "a; rm b"}, Words{"cmd", "package", "uninstall", "app"}));
}

TEST_F(Packages, InstallMultipleWritesEachPackageIntoOneSession)
{
    WriteFile("dir/base.apk", "base");
    WriteFile("x; am .apk", "split");
    const Outcome outcome = Execute("install-multiple -r dir/base.apk 'x; am .apk'", "before");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "Success\n");
    EXPECT_EQ(outcome.output, "before");
    EXPECT_THAT(bridge.Requests(), Contains("exec:cmd package install-write -S 4 1234 2_base.apk -"));
    ASSERT_THAT(RanOnDevice(),
                ElementsAre(Words{"cmd", "package", "install-create", "-S", "9", "-r"}, testing::_,
                            Words{"cmd", "package", "install-write", "-S", "5", "1234", "3_x; am .apk", "-"},
                            Words{"cmd", "package", "install-commit", "1234"}));
    EXPECT_EQ(bridge.Commands()[2].input, "split");
}

TEST_F(Packages, InstallMultipleAbandonsTheSessionAndFailsIfAWriteFails)
{
    bridge.AddDevice({kSerial, "device", "shell_v2"});
    bridge.Script(kSerial, "pm install-write -S 3", {"Failure [BAD]\n"});
    WriteFile("good.apk", "good");
    WriteFile("bad.apk", "bad");
    mkdir("unreadable.apk", 0700);

    const std::pair<std::string, std::string> cases[] = {
        {"bad.apk", "Failed to write bad.apk\nFailure [BAD]\n"},
        {"absent.apk", "Failed to stat absent.apk: No such file or directory\n"},
        {"unreadable.apk", "Failed to write unreadable.apk\nIs a directory\n"},
    };
    for (const auto& [package, message] : cases) {
        const Outcome outcome = Execute("install-multiple good.apk " + package + " good.apk");
        EXPECT_EQ(outcome.status, 1) << package;
        EXPECT_THAT(outcome.err, StartsWith(message));
        EXPECT_THAT(RanOnDevice(), Contains(Words{"pm", "install-abandon", "1234"})) << package;
        EXPECT_THAT(bridge.Requests(), testing::Not(Contains(HasSubstr("3_good.apk")))) << package;
        bridge.ClearRecords();
    }
}

TEST_F(Packages, InstallMultipleNeedsASessionAndItsCommit)
{
    WriteFile("a.apk", "a");
    bridge.Script(kSerial, "cmd package install-commit", {"Failure\n"});
    const Outcome uncommitted = Execute("install-multiple a.apk");
    EXPECT_EQ(uncommitted.status, 1);
    EXPECT_EQ(uncommitted.err, "Failed to finalize session\nFailure\n");

    bridge.Refuse("exec:cmd package install-commit", "closed");
    const Outcome unreachable = Execute("install-multiple a.apk");
    EXPECT_EQ(unreachable.status, 1);
    EXPECT_EQ(unreachable.err, "Connect error for finalize: closed\n");

    for (const std::string reply : {"Failure [1]", "Success", "Success ]1[", "Success []", "Success [99999999999]"}) {
        bridge.Script(kSerial, "cmd package install-create", {reply});
        const Outcome outcome = Execute("install-multiple a.apk");
        EXPECT_EQ(outcome.status, 1) << reply;
        EXPECT_EQ(outcome.err, "Failed to create session\n" + reply);
    }
}

TEST_F(Packages, StreamedInstallSendsTheFileItself)
{
    const auto install = [](const std::string& file) {
        return Observe([&](std::string& output) {
            return install_app(TransportType_Any, nullptr, {"install", "-r", file}, output);
        });
    };
    WriteFile("a.apk", "abc");
    EXPECT_EQ(install("a.apk").status, 0);
    EXPECT_EQ(LastRequest(), "exec:cmd package 'install' '-r' -S 3");
    EXPECT_EQ(bridge.Commands().at(0).input, "abc");

    EXPECT_EQ(install("a.zip").err, "Filename doesn't end .apk: a.zip\n");
    bridge.Script(kSerial, "cmd package", {"Failure\n"});
    const Outcome refused = install("a.apk");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Failed to install a.apk: Failure\n");
}

} // namespace
