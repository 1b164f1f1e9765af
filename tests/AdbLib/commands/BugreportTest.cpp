/*
 * Runs the bugreport command against a device whose bugreportz replies are scripted. The fixture
 * stores an archive on the device, reports tool version 1.1 and lets the tool answer with the
 * archive's path; a test overrides what it needs before it runs the command. The command asks for
 * the version, runs the tool, reads its lines and pulls the archive named after `OK:`. The tests
 * then look at the printed text, the commands run on the device and the files pulled.
 */
#include "AdbLib.h"
#include "CommandTest.h"

#include <cstdio>

#include <sys/stat.h>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

class BugreportCommand : public CommandTest {
protected:
    BugreportCommand()
    {
        WriteFile(OnDevice("/reports/today.zip"), "archive");
        bridge.Script(kSerial, "bugreportz -v", {"", " 1.1\n"});
        ToolSays("OK:/reports/today.zip");
    }

    // The script has no options in its name, so it answers both `bugreportz` and `bugreportz -p`;
    // `-v` has its own.
    void ToolSays(const std::string& lines) { bridge.Script(kSerial, "bugreportz", {lines}); }
};

TEST_F(BugreportCommand, ShowsProgressAndPullsFromTheChosenDevice)
{
    bridge.AddDevice({"OTHER"});
    // 50/200 gives 25%, while the zero divisor, the letter and the missing total print nothing.
    // 100 times 2000000000 does not fit in 32 bits, so the last entry needs wider arithmetic to
    // reach 100%.
    const std::string lines = "BEGIN:/reports/today.zip\n\nPROGRESS:50/200\nPROGRESS:1/0\nPROGRESS:x/2\nPROGRESS:5\n"
                              "PROGRESS:2000000000/2000000000\nOK:/reports/today.zip\n";
    ToolSays(lines);
    std::string output;
    const Printed printed = CapturePrinted([&] { ExecuteADBCommand("-s PHONE1 bugreport", output); });
    EXPECT_THAT(printed.out, HasSubstr("\n[ 25%] generating today.zip\n[100%] generating today.zip\n"));
    EXPECT_THAT(printed.out, HasSubstr("pulling today.zip"));
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(output, lines);
    EXPECT_EQ(RanOnDevice().back(), (Words{"bugreportz", "-p"}));
    EXPECT_EQ(ReadFile("today.zip"), "archive");
}

TEST_F(BugreportCommand, PathNamesAFolderOrTheArchive)
{
    mkdir("folder", 0700);
    // An existing folder receives the device's file name, `plain` gains `.zip`, `upper.ZIP` stays
    // because case is ignored, and the empty argument gives `bugreport.zip`.
    for (const std::string path : {"folder", "plain", "upper.ZIP", "''"})
        EXPECT_EQ(Execute("bugreport " + path).status, 0) << path;
    EXPECT_THAT(ListFiles("."), ElementsAre("bugreport.zip", "folder/today.zip", "plain.zip", "upper.ZIP"));
}

TEST_F(BugreportCommand, ThePathIsReadWithoutTheWhiteSpaceAroundIt)
{
    mkdir("folder", 0700);
    for (const std::string lines : {"OK:/reports/today.zip\r\n", "OK:/reports/today.zip \n", "OK: /reports/today.zip\t",
                                    "BEGIN:/reports/today.zip\r\nOK:/reports/today.zip\r\n"}) {
        ToolSays(lines);
        EXPECT_EQ(Execute("bugreport folder").status, 0) << lines;
        EXPECT_THAT(ListFiles("."), ElementsAre("folder/today.zip")) << lines;
        EXPECT_EQ(ReadFile("folder/today.zip"), "archive");
        // Without this the next round could pass on the file of the one before.
        std::remove("folder/today.zip");
    }
}

TEST_F(BugreportCommand, DeviceCannotLeadOutOfTheFolder)
{
    // None of these paths ends in a usable file name, so the fixed name `bugreport.zip` is used
    // and everything pulled lies below it. The check for an empty list is needed because Each
    // accepts one.
    for (const std::string source : {"/reports/..", "/", "/reports/."}) {
        const TempDir parent;
        mkdir((parent / "folder").c_str(), 0700);
        ToolSays("OK:" + source);
        Execute("bugreport " + parent / "folder");
        EXPECT_THAT(ListFiles(parent.Path()),
                    testing::AllOf(Not(IsEmpty()), testing::Each(testing::StartsWith("folder/bugreport.zip/"))))
            << source;
    }
}

TEST_F(BugreportCommand, FirstVersionOfTheToolShowsNoProgress)
{
    // Version 1.0 is run without `-p`, so its PROGRESS line is unexpected and is reported as
    // unknown.
    bridge.Script(kSerial, "bugreportz -v", {"", "1.0\n"});
    ToolSays("PROGRESS:1/2\nOK:/reports/today.zip\n");
    const Outcome outcome = Execute("bugreport");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(RanOnDevice().back(), Words{"bugreportz"});
    EXPECT_THAT(outcome.err, HasSubstr("Please be patient"));
    EXPECT_THAT(outcome.err, HasSubstr("generated 1 line(s) with unknown commands, device might not support zipped "
                                       "bugreports:\n\tPROGRESS:1/2\n"));
}

TEST_F(BugreportCommand, FailuresLeaveNoArchive)
{
    const struct {
        const char* lines;
        int status;
        const char* message;
    } cases[] = {
        {"BEGIN:/reports/today.zip\nFAIL:no room\n", -1, "Device failed to take a zipped bugreport: no room\n"},
        {"", -1, "bugreportz did not return a 'OK:' or 'FAIL:' line\n"},
        {"OK:/absent.zip\n", 1, "Try to run 'adb pull /absent.zip <directory>'\n"},
    };
    for (const auto& [lines, status, message] : cases) {
        ToolSays(lines);
        const Outcome outcome = Execute("bugreport");
        EXPECT_EQ(outcome.status, status) << lines;
        EXPECT_THAT(outcome.err, HasSubstr(message));
    }
    EXPECT_THAT(ListFiles("."), IsEmpty());
}

TEST_F(BugreportCommand, DeviceWithoutTheToolGivesPlainTextUnlessAPathWasNamed)
{
    bridge.Script(kSerial, "bugreport", {"plain\n"});
    // 127 is the shell's status for a command not found. Only a call without a path falls back to
    // the text report; with one, the status is returned.
    bridge.Script(kSerial, "bugreportz -v", {"not found\n", "noise", 127});
    const Outcome plain = Execute("bugreport");
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.output, "not found\nplain\n");

    const Outcome zipped = Execute("bugreport file");
    EXPECT_EQ(zipped.status, 127);
    EXPECT_THAT(zipped.err, HasSubstr("'bugreportz -v' returned 'not found' (code 127).\n"));

    bridge.Script(kSerial, "bugreportz -v", {});
    EXPECT_EQ(Execute("bugreport file").status, -1);
}

} // namespace
