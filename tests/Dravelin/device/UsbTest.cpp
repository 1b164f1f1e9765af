#include "DeviceTest.h"
#include "DravelinModule.h"
#include "SqliteManager.h"
#include "StandinBridge.h"

#include <future>

using testing::_;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

namespace {

using Words = std::vector<std::string>;

constexpr const char* kSerial = "R5 \"x\" $y";
constexpr const char* kHostile = "a b'c\"d;rm e;$(rm f)`rm g`\\\nrm h";

class Usb : public DeviceTest {
protected:
    Usb()
    {
        _AtlModuleAndroid.SetDataDirectory(folder.Path());
        WriteFile("Resources/pendrel.apk", "the companion");
        device = MakeDevice(net, "");
        bridge.Start();
    }

    void Plug(const std::string& installedVersion = "120")
    {
        bridge.AddDevice({kSerial});
        bridge.Script(kSerial, "dumpsys", {"    versionCode=" + installedVersion + " minSdk=19\n"});
    }

    XErrorcode Connect()
    {
        bridge.ClearRecords();
        pauses.Take();
        return device->ConnectToDevice(progress, userText);
    }

    void PlugAndConnect()
    {
        Plug();
        ASSERT_EQ(Connect(), 0);
        bridge.ClearRecords();
    }

    std::vector<Words> Commands(const std::string& name = "") const
    {
        std::vector<Words> commands;
        for (const BridgeCommand& command : bridge.Commands()) {
            if (name.empty() || command.words.at(0) == name)
                commands.push_back(command.words);
        }
        return commands;
    }

    /// Each as "LOCAL;PHONE".
    Words Forwards() const
    {
        Words forwards;
        for (const std::string& request : bridge.Requests()) {
            if (request.rfind(forwardRequest, 0) == 0)
                forwards.push_back(request.substr(forwardRequest.size()));
        }
        return forwards;
    }

    static std::string Ports(int local, int phone)
    {
        return "tcp:" + std::to_string(local) + ";tcp:" + std::to_string(phone);
    }

    const std::string forwardRequest = std::string("host-serial:") + kSerial + ":forward:";
    TempDir folder;
    ScopedWorkingDirectory inFolder{folder.Path()};
    StandinBridge bridge;
    SkippedPauses pauses;
};

TEST_F(Usb, TakesTheFirstReadyPhoneStartsTheCompanionAndForwardsBothPorts)
{
    bridge.AddDevice({"asleep", "offline"});
    Plug();
    bridge.AddDevice({"third"});
    const int port = _AtlModuleAndroid.GetNextLocalPort() + 1;
    EXPECT_EQ(Connect(), 0);

    EXPECT_THAT(Commands(), ElementsAre(Words{"dumpsys", "package", "com.vantiqo.plintra"},
                                        Words{"am", "start", "-a", "android.intent.action.MAIN", "-n",
                                              "com.vantiqo.plintra/com.vantiqo.plintra.activity.MainActivity"}));
    EXPECT_THAT(Forwards(), ElementsAre(Ports(port, 22283), Ports(port + 1, 22279)));
    EXPECT_THAT(pauses.Take(), ElementsAre(1000, 500));
    EXPECT_THAT(progress->reports.All(),
                ElementsAre(Report{4, 1, "mine", 0, 0}, Report{4, 3, "mine", 0, 0}, Report{4, 4, "mine", 0, 0}));

    CSqliteManager2::get_instance()->Init();
    net->AlwaysAnswer(R"({"PrivateIP":"10.0.0.9","Port":22283})");
    EXPECT_EQ(device->GetDeviceInfo(0, out), 0);
    EXPECT_EQ(net->requests.All().at(0).url, "http://127.0.0.1:" + std::to_string(port) + "/msg");
    EXPECT_THAT(out, HasSubstr(R"("Port":)" + std::to_string(port)));
    EXPECT_THAT(out, HasSubstr(R"("PrivateIP":"127.0.0.1")"));

    EXPECT_EQ(Connect(), 0);
    EXPECT_THAT(Forwards(), ElementsAre(Ports(port, 22283), Ports(port + 1, 22279)));
}

TEST_F(Usb, SearchesThreeTimes)
{
    EXPECT_EQ(Connect(), 6015);
    EXPECT_THAT(bridge.Requests(), ElementsAre("host:KorvexAdb", "host:devices", "host:KorvexAdb", "host:devices",
                                               "host:KorvexAdb", "host:devices"));
    EXPECT_THAT(pauses.Take(), ElementsAre(1000, 2000, 1000, 2000, 1000, 2000));

    bridge.AddDevice({kSerial, "unauthorized"});
    EXPECT_EQ(Connect(), 1003);
    EXPECT_THAT(pauses.Take(), ElementsAre(1000, 1000, 1000));
}

TEST_F(Usb, InstallsOnlyAMissingOrOlderCompanion)
{
    const struct {
        const char* installed;
        const char* ini;
        std::size_t installs;
    } cases[] = {
        {"none", nullptr, 1},
        {"120", nullptr, 0},
        {"120", "[Korvex]\nApkVersion=121\n", 1},
        {"120", "[Korvex]\nApkVersion=120\n", 0},
        {"120", "[Korvex]\nApkVersion=121 or so\n", 0},
        {"120", "[Korvex\nApkVersion=121\n", 0},
    };
    for (const auto& [installed, ini, installs] : cases) {
        SCOPED_TRACE(std::string(installed) + " " + (ini ? ini : ""));
        Plug(installed);
        if (ini)
            WriteFile("Korvex.ini", ini);
        EXPECT_EQ(Connect(), 0);
        ASSERT_EQ(Commands("pm").size(), installs);
        if (installs) {
            EXPECT_THAT(Commands("pm")[0], ElementsAre("pm", "install", "-r", "-f", "/data/local/tmp/pendrel.apk"));
            EXPECT_EQ(bridge.Commands().at(1).input, "the companion");
        }
    }
}

TEST_F(Usb, JudgesEachInstallationByItsOwnOutput)
{
    const BridgeAnswer done{"Success\n"};
    const BridgeAnswer full{"Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n"};
    const BridgeAnswer declined{"Failure [install_canceled_by_user]\n"};
    const BridgeAnswer other{"Failure [INSTALL_FAILED_OLDER_SDK]\n"};
    const BridgeAnswer unsuccessful{"Failure [INSTALL_FAILED_INTERNAL_ERROR: Unsuccessful copy]\n"};
    const BridgeAnswer fullEchoingAPath{
        "/data/app/success.tmp/base.apk\nFailure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n"};
    const BridgeAnswer doneAfterAPause{"Performing Streamed Install\r\n\t SUCCESS \r\n"};
    const std::pair<std::vector<BridgeAnswer>, int> cases[] = {
        {{full}, 1006},
        {{declined, other, other}, 1006},
        {{other, other, other}, 6015},
        {{declined, other, done}, 0},
        {{unsuccessful, unsuccessful, unsuccessful}, 6015},
        {{fullEchoingAPath}, 1006},
        {{doneAfterAPause}, 0},
    };
    Plug("0");
    for (const auto& [answers, result] : cases) {
        SCOPED_TRACE(answers[0].out);
        bridge.ScriptInTurn(kSerial, "pm install", answers);
        EXPECT_EQ(Connect(), result);
        EXPECT_EQ(Commands("pm").size(), answers.size());
        EXPECT_EQ(Commands("am").size(), result == 0 ? 1U : 0U);
    }
}

TEST_F(Usb, ACompanionThatDoesNotStartIsNotForwarded)
{
    Plug();
    bridge.Script(kSerial, "am", {"Starting\nERROR type 3\n"});
    EXPECT_EQ(Connect(), 1007);
    EXPECT_THAT(Forwards(), IsEmpty());
}

// A phone that speaks the shell protocol keeps its error stream apart from its output; one that does not mixes them.
TEST_F(Usb, AStartIsJudgedByWhatThePhoneSaidOnEitherStream)
{
    const std::string component = "com.vantiqo.plintra/com.vantiqo.plintra.activity.MainActivity";
    const BridgeAnswer missingClass{"Starting: Intent { act=android.intent.action.MAIN cmp=" + component + " }\n",
                                    "Error type 3\nError: Activity class {" + component + "} does not exist.\n", 1};
    const BridgeAnswer unresolved{"", "Error: Activity not started, unable to resolve Intent\r\n", 1};
    const BridgeAnswer started{"Starting: Intent { act=android.intent.action.MAIN cmp=" + component + " }\r\n"};
    const BridgeAnswer broughtToFront{
        "Starting: Intent { cmp=" + component + " }\n",
        "Warning: Activity not started, its current task has been brought to the front\n"};
    const std::pair<BridgeAnswer, int> cases[] = {
        {missingClass, 1007},
        {unresolved, 1007},
        {started, 0},
        {broughtToFront, 0},
    };
    for (const char* features : {"shell_v2,cmd", "cmd"}) {
        for (const auto& [answer, result] : cases) {
            SCOPED_TRACE(std::string(features) + ": " + answer.out + answer.err);
            Plug();
            bridge.AddDevice({kSerial, "device", features});
            bridge.Script(kSerial, "am start", answer);
            EXPECT_EQ(Connect(), result);
            EXPECT_THAT(Commands("am"),
                        ElementsAre(Words{"am", "start", "-a", "android.intent.action.MAIN", "-n", component}));
            EXPECT_THAT(Forwards(), SizeIs(result == 0 ? 2 : 0));
        }
    }
}

TEST_F(Usb, AForwardThatTheServerRefusesIsAFailure)
{
    const struct {
        const char* reason;
        int which; // 0 for the HTTP port, 1 for the second port
        int result;
    } cases[] = {
        {"device offline", 0, 1003},
        {"device unauthorized", 1, 1003},
        {"device not found", 0, -1},
        {"closed", 1, -1},
    };
    Plug();
    for (const auto& [reason, which, result] : cases) {
        SCOPED_TRACE(reason);
        device = MakeDevice(net, "");
        const int port = _AtlModuleAndroid.GetNextLocalPort() + 1;
        bridge.Refuse(forwardRequest + "tcp:" + std::to_string(port + which) + ";", reason);
        EXPECT_EQ(Connect(), result);
        EXPECT_THAT(Forwards(), SizeIs(which + 1));
    }

    // A refusal that is over leaves sound forwards, which behave as before.
    device = MakeDevice(net, "");
    const int port = _AtlModuleAndroid.GetNextLocalPort() + 1;
    EXPECT_EQ(Connect(), 0);
    EXPECT_THAT(Forwards(), ElementsAre(Ports(port, 22283), Ports(port + 1, 22279)));
    EXPECT_EQ(device->BaseAddress(), "http://127.0.0.1:" + std::to_string(port));
}

TEST_F(Usb, LogsEachStageOfTheConnectionAndOfTheScreenshot)
{
    const LogCapture log;
    EXPECT_EQ(Connect(), 6015);
    EXPECT_THAT(log.Lines(),
                ElementsAre("android device connecttodevice begin", "android device connecttodevice usb way",
                            "android device connecttodevice end"));

    Plug("0");
    std::string image = folder / "screen.png";
    EXPECT_EQ(Connect(), 0);
    EXPECT_EQ(device->GetScreenShortcut(image, {}, userText), 0);
    EXPECT_THAT(log.Lines(),
                ElementsAre(_, _, _, "android device connecttodevice begin", "android device connecttodevice usb way",
                            "android device connecttodevice install apk", "Resources/pendrel.apk",
                            "android device connecttodevice end", "GetScreenShortcut begin", "GetScreenShortcut end"));
}

TEST_F(Usb, AReconnectThatMovesTheForwardResendsToTheNewPort)
{
    const int port = _AtlModuleAndroid.GetNextLocalPort() + 1;
    PlugAndConnect();
    bridge.Refuse(forwardRequest, "Cannot bind to socket");
    net->answer = [error = 7](const Request&) mutable { return Answer{"", std::exchange(error, 0)}; };
    EXPECT_EQ(device->GetBatteryState(out), 0);
    EXPECT_THAT(Forwards(), ElementsAre(Ports(port, 22283), Ports(port + 2, 22283), Ports(port + 1, 22279)));
    EXPECT_EQ(net->requests.All().at(1).url, "http://127.0.0.1:" + std::to_string(port + 2) + "/msg");
}

TEST_F(Usb, ADeviceThatKnowsItsPhoneDrivesThatPhoneAlone)
{
    const auto reachOnly = [this](const std::string& serial) {
        Words reached;
        for (const BridgeCommand& command : bridge.Commands())
            reached.push_back(command.serial);
        EXPECT_THAT(reached, Each(serial));
        EXPECT_THAT(bridge.Requests(), Not(Contains(HasSubstr(serial == kSerial ? "first" : kSerial))));
    };
    bridge.AddDevice({"first"});
    bridge.Script("first", "dumpsys", {"    versionCode=120 minSdk=19\n"});
    Plug();
    device = MakeDevice(net, "", kSerial);
    EXPECT_EQ(Connect(), 0);
    EXPECT_THAT(Commands("am"), SizeIs(1));
    EXPECT_THAT(Forwards(), SizeIs(2));
    reachOnly(kSerial);
    std::string component = "org.example/.Main";
    bridge.ClearRecords();
    EXPECT_EQ(device->StartApp(component), 0);
    reachOnly(kSerial);

    // Taken from the cable, or not ready: the search goes on as if no phone were listed, or none were ready.
    const struct {
        const char* state;
        int result;
        std::vector<int> pauses;
    } cases[] = {
        {"unauthorized", 1003, {1000, 1000, 1000}},
        {nullptr, 6015, {1000, 2000, 1000, 2000, 1000, 2000}},
    };
    for (const auto& [state, result, waits] : cases) {
        SCOPED_TRACE(state ? state : "unplugged");
        if (state)
            bridge.AddDevice({kSerial, state});
        else
            bridge.RemoveDevice(kSerial);
        EXPECT_EQ(Connect(), result);
        EXPECT_EQ(pauses.Take(), waits);
        EXPECT_THAT(bridge.Commands(), IsEmpty());
        reachOnly(kSerial);
    }

    device = MakeDevice(net, "");
    EXPECT_EQ(Connect(), 0);
    reachOnly("first");
}

TEST_F(Usb, AReconnectNeverTurnsToAnotherPhone)
{
    bridge.AddDevice({"other", "unauthorized"});
    PlugAndConnect();
    bridge.AddDevice({"other"});
    std::string ids = R"([{"ID":"7"}])";
    const auto loseOneRequest = [error = 56](const Request&) mutable { return Answer{"", std::exchange(error, 0)}; };

    net->answer = loseOneRequest;
    EXPECT_EQ(device->DeleteSMS(ids), 0);
    EXPECT_THAT(net->TakeCommands(), SizeIs(2));

    bridge.RemoveDevice(kSerial);
    net->answer = loseOneRequest;
    EXPECT_EQ(device->DeleteSMS(ids), 5056);
    EXPECT_THAT(net->TakeCommands(), SizeIs(1));
    EXPECT_THAT(bridge.Requests(), Not(Contains(HasSubstr("other"))));

    EXPECT_EQ(Connect(), 6015);
    EXPECT_THAT(bridge.Requests(), Not(Contains(HasSubstr("other"))));
}

// Worth most under ThreadSanitizer: each reconnect rewrites the serial and the ports that the other threads read.
TEST_F(Usb, SeveralThreadsReconnectAtOnce)
{
    PlugAndConnect();
    CSqliteManager2::get_instance()->Init();
    bridge.Refuse(forwardRequest, "cannot bind", 2);
    net->answer = [](const Request&) {
        thread_local bool lost = false;
        return (lost = !lost) ? Answer{"", 7} : Answer{R"({"SerialNum":"S1"})"};
    };
    const auto use = [this] {
        std::string text = "org.example/.Main";
        EXPECT_EQ(device->StartApp(text), 0);
        EXPECT_EQ(device->SetDeviceName(text), 0);
        EXPECT_EQ(device->GetDeviceInfo(0, text), 0);
        EXPECT_EQ(device->GetDeviceName(text), 0);
        EXPECT_EQ(text, "org.example/.Main");
    };
    std::future<void> users[3];
    for (auto& user : users)
        user = std::async(std::launch::async, use);
    for (auto& user : users)
        user.get();
    EXPECT_THAT(Commands("dumpsys"), SizeIs(6));
}

TEST_F(Usb, AForwardGivesUpAfterAHundredPorts)
{
    Plug();
    bridge.Refuse(forwardRequest, "cannot bind", 100);
    EXPECT_EQ(Connect(), -1);
    const Words forwards = Forwards();
    ASSERT_EQ(forwards.size(), 100U);
    EXPECT_THAT(forwards[99], HasSubstr(";tcp:22283"));
    EXPECT_EQ(device->BaseAddress(), "http://127.0.0.1:-1");
}

TEST_F(Usb, PullsAFreshScreenshotAndSaysZeroEvenWithoutOne)
{
    PlugAndConnect();
    bridge.Script(kSerial, "screencap", {"pixels"});
    std::string image = folder / kHostile;
    EXPECT_EQ(device->GetScreenShortcut(image, {}, userText), 0);
    EXPECT_THAT(Commands(), ElementsAre(Words{"rm", "/data/local/tmp/screen.png"},
                                        Words{"screencap", "-p", "/data/local/tmp/screen.png"}));
    EXPECT_EQ(ReadFile(image), "pixels");

    bridge.RemoveDevice(kSerial);
    image = folder / "second.png";
    EXPECT_EQ(device->GetScreenShortcut(image, {}, userText), 0);
    EXPECT_FALSE(PathExists(image));
}

TEST_F(Usb, OnlyTheRestartCommandReboots)
{
    PlugAndConnect();
    const std::pair<const char*, int> cases[] = {
        {"{", 2}, {R"({"Msg":"Other"})", 7}, {R"({"Msg":"RestartDevice"})", 0}};
    for (const auto& [text, result] : cases) {
        EXPECT_THAT(bridge.Requests(), IsEmpty());
        std::string command = text;
        out = "before";
        EXPECT_EQ(device->DeviceInvoke(command, out), result);
        EXPECT_EQ(out, "");
    }
    EXPECT_THAT(bridge.Requests(), ElementsAre(std::string("host:transport:") + kSerial, "reboot:"));
}

TEST_F(Usb, AValueReachesThePhonesShellAsOneArgumentAndRunsNothing)
{
    PlugAndConnect();
    std::string value = kHostile;
    bridge.Script(kSerial, "pm path", {"package:/data/$(rm;x)'.apk\n"});
    EXPECT_EQ(device->StartApp(value), 0);
    device->MoveApp(value, 1);
    device->MoveApp(value, 2);
    EXPECT_THAT(Commands(),
                ElementsAre(Words{"am", "start", "-a", "android.intent.action.MAIN", "-n", kHostile},
                            Words{"pm", "path", kHostile}, Words{"pm", "install", "-r", "-s", "/data/$(rm;x)'.apk"},
                            Words{"pm", "path", kHostile}, Words{"pm", "install", "-r", "-f", "/data/$(rm;x)'.apk"}));
}

TEST_F(Usb, MovingAnApplicationGivesTheFirstVerdictOfTheInstallOutput)
{
    PlugAndConnect();
    std::string package = "com.successfactors.mobile";
    EXPECT_EQ(device->MoveApp(package, 1), 6001);
    EXPECT_EQ(Commands().size(), 1U);

    bridge.Script(kSerial, "pm path", {"package:/data/app/com.successfactors.mobile/base.apk\n"});
    const std::pair<const char*, int> cases[] = {
        {"SUCCESS", 0},
        {"\tpkg: /data/app/com.successfactors.mobile/base.apk\r\n  Success \r\n", 0},
        {"\tpkg: /data/app/com.successfactors.mobile/base.apk\nFailure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n", 6002},
        {"Failure [INSTALL_FAILED_INTERNAL_ERROR: Unsuccessful]", -1},
        {"Success: none", -1},
        {"Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]", 6002},
        {"INSTALL_FAILED_VERIFICATION_TIMEOUT INSTALL_FAILED_INVALID_APK", 6003},
        {"INSTALL_FAILED_VERIFICATION_TIMEOUT", 6012},
        {"INSTALL_FAILED_VERIFICATION_FAILURE", 6003},
        {"install_failed_older_sdk", 6004},
        {"Can't find file", 6005},
        {"INSTALL_FAILED_MEDIA_UNAVAILABLE", 6006},
        {"INSTALL_FAILED_ACWF_INCOMPATIBLE", 6007},
        {"INSTALL_CANCELED_BY_USER", 6008},
        {"INSTALL_FAILED_VERSION_DOWNGRADE", 6014},
        {"error: device not found", 6013},
        {"error: device offline", 1003},
        {"Failure", -1},
    };
    for (const auto& [output, result] : cases) {
        bridge.Script(kSerial, "pm install", {output});
        EXPECT_EQ(device->MoveApp(package, 1), result) << output;
    }
}

} // namespace
