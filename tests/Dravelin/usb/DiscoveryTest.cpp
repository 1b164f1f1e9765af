// The USB watcher, the scan, the guard of the debug-bridge server and the device list.

#include "../MonitorTest.h"
#include "Pause.h"
#include "StandinBridge.h"
#include "usb/MessageWindow.h"
#include "usb/ToolOutput.h"
#include "usb/deviceList.h"

#include <boost/thread/thread_only.hpp>

#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace testing;
namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

/// What `lsusb -v` prints for one device. `vendor` and `product` are the id and its name.
std::string Lsusb(const std::string& vendor, const std::string& product, const std::string& serial,
                  int configurations = 1)
{
    std::string text = "\nBus 001 Device 004: ID " + vendor.substr(0, 4) + ":" + product.substr(0, 4) +
                       "\nDevice Descriptor:\n"
                       "  bLength                18\n"
                       "  idVendor           0x" +
                       vendor + "\n  idProduct          0x" + product +
                       "\n  bcdDevice            4.40\n"
                       "  iManufacturer           1 Maker\n"
                       "  iProduct                2 Some Product\n"
                       "  iSerial                 3 " +
                       serial + "\n  bNumConfigurations      " + std::to_string(configurations) + "\n";
    while (configurations-- > 0)
        text += "  Configuration Descriptor:\n    bLength                 9\n    iConfiguration          0 \n";
    return text;
}

std::string Hub()
{
    return Lsusb("1d6b Linux Foundation", "0002 2.0 root hub", "0000:00:14.0");
}

std::string Phone(const std::string& serial)
{
    return Lsusb("2717 Pocket Phones Inc.", "ff48 ", serial, 2);
}

std::string Mouse(const std::string& serial = "")
{
    return Lsusb("046d Mice, Inc.", "c52b Receiver", serial);
}

// The MD5 digests of these serial numbers.
constexpr const char* kIdOfA = "7FC56270E7A70FA81A5935B72EACBE29";
constexpr const char* kIdOfB = "9D5ED678FE57BCCA610140957AFAB571";

std::mutex g_pauseMutex;
std::function<void(int milliseconds)> g_onPause;

/// Has `action` run in place of each of the library's pauses.
void OnPause(std::function<void(int milliseconds)> action)
{
    const std::lock_guard lock(g_pauseMutex);
    g_onPause = std::move(action);
    ReplacePauses([](std::chrono::milliseconds duration) {
        std::unique_lock copying(g_pauseMutex);
        const auto current = g_onPause;
        copying.unlock();
        current(static_cast<int>(duration.count()));
    });
}

/// A process of our own, in a group of its own, for the guard to aim at.
class Bystander {
public:
    Bystander()
    {
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        char program[] = "sleep";
        char seconds[] = "180";
        char* const words[] = {program, seconds, nullptr};
        const int error = posix_spawnp(&m_pid, program, nullptr, &attributes, words, environ);
        posix_spawnattr_destroy(&attributes);
        if (error != 0)
            throw std::system_error(error, std::generic_category(), program);
    }

    ~Bystander()
    {
        if (m_pid != 0)
            WasKilled();
    }

    std::string Pid() const { return std::to_string(m_pid); }

    /// Ends the process, and tells whether SIGKILL had come first.
    bool WasKilled()
    {
        int status = 0;
        kill(m_pid, SIGTERM);
        waitpid(std::exchange(m_pid, 0), &status, 0);
        return WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t m_pid = 0;
};

class Discovery : public MonitorTest {
protected:
    Discovery()
    {
        // The library's temporary folder has a fixed name, so the tests that use it take turns.
        flock(m_turn.Get(), LOCK_EX);
        RemoveTemporaryFolder();
        InstallTool("lsusb", R"(set -- "${0%/*}"/listing*; cat "$1"; rm "$1")");
        bridge.Start();
        Start();
    }

    ~Discovery() override
    {
        watcher.RegWindowsMsg({});
        monitor.reset();
        ReplacePauses(nullptr);
        RemoveTemporaryFolder();
    }

    static void RemoveTemporaryFolder()
    {
        unlink("/tmp/Pendrel/usb.log");
        unlink("/tmp/Pendrel/process.log");
        rmdir("/tmp/Pendrel");
    }

    void InstallTool(const std::string& name, const std::string& script) const
    {
        WriteFile(folder / name, "#!/bin/sh\n" + script + "\n");
        fs::permissions(folder / name, fs::perms::owner_all);
    }

    /// Runs the watcher for one pass over each listing.
    void Watch(const Texts& listings)
    {
        for (std::size_t i = 0; i < listings.size(); ++i)
            WriteFile(folder / ("listing" + std::to_string(i)), listings[i]);
        const auto passesLeft = std::make_shared<std::atomic<std::size_t>>(listings.size());
        OnPause([passesLeft](int milliseconds) {
            if (milliseconds != 1000)
                return;
            if (*passesLeft == 1)
                CMessageWindow::get_instance()->Uninit();
            --*passesLeft;
        });
        ASSERT_TRUE(watcher.Init(""));
        ASSERT_TRUE(WaitUntil([&] { return *passesLeft == 0; }));
    }

    Texts Watched() const
    {
        Texts devices;
        for (const auto& device : watcher.Devices()) {
            EXPECT_EQ(device->m_phoneId, device->m_serial);
            devices.push_back(device->m_vid + ":" + device->m_pid + " " + device->m_vendor + " " + device->m_serial);
        }
        return devices;
    }

    /// The changes reported since the last call, each as the id after a '+' or a '-'.
    Texts Changes()
    {
        Texts changes;
        for (const auto& [device, change] : sink->events.Take()) {
            std::string id;
            device->GetIdentify(id);
            changes.push_back((change == DeviceChange_Arrived ? "+" : "-") + id);
        }
        return changes;
    }

    Texts Scan(const std::string& listing)
    {
        Watch({listing});
        monitor->ScanDeviceByEnumDevice();
        return Changes();
    }

    /// Runs the guard until its first pause, with netstat printing `socket`. Gives its requests, then that pause.
    Texts Guard(const std::string& socket)
    {
        InstallTool("netstat", "echo '" + socket + "'");
        bridge.ClearRecords();
        monitor = std::make_unique<CKorvexDravelin>();
        int pause = 0;
        OnPause([&](int milliseconds) {
            pause = milliseconds;
            monitor->UnInit();
        });
        monitor->ListenAdbEvent();
        Texts steps = bridge.Requests();
        if (pause != 0)
            steps.push_back(std::to_string(pause) + " ms");
        return steps;
    }

    static std::string Arrived(const char* id) { return "+" + std::string(id); }

    /// The form of the line in which the guard recognises the server's port.
    static std::string DottedSocket(const std::string& pid)
    {
        return "tcp4       0      0  127.0.0.1.5037         *.*                    LISTEN      131072 131072  " + pid +
               "      0";
    }

    CMessageWindow& watcher = *CMessageWindow::get_instance();
    StandinBridge bridge;
    ScopedEnv searchPath{"PATH", folder.Path() + ":/usr/bin:/bin"};
    ScopedEnv firstFinder{"KORVEX_FINDER_HOST", "first.invalid"};
    ScopedEnv secondFinder{"KORVEX_FINDER_SECOND_HOST", "second.invalid"};
    ScopedEnv salt{"KORVEX_FINDER_SALT", "pepper"};

private:
    UniqueFd m_turn{open("/tmp", O_RDONLY | O_CLOEXEC)};
};

TEST_F(Discovery, TheWatcherReadsEveryDeviceAndSkipsWhatIsIncomplete)
{
    const std::string unindented = "idVendor 0x1111 Plain\nidProduct 0x2222\niProduct 0\niSerial 3 P\n"
                                   "Configuration Descriptor:\n";
    const std::string tooShort = "  idVendor 0x3333 Short\n  Configuration Descriptor:\n";
    Watch({Hub() + Phone("A") + Lsusb("abcd ", "0001 ", "nameless vendor") + unindented + tooShort + Mouse()});
    EXPECT_THAT(Watched(), ElementsAre("1d6b:0002 Linux 0000:00:14.0", "2717:ff48 Pocket A", "1111:2222 Plain P",
                                       "046d:c52b Mice, "));
}

TEST_F(Discovery, TheWatcherReportsEachNewListingOnceAndKeepsOnlyThatOne)
{
    std::vector<Texts> reports;
    watcher.RegWindowsMsg([&] {
        reports.push_back(Watched());
        throw 42;
    });
    Watch({Phone("A"), Phone("A"), Phone("A") + Phone("B"), Phone("B"), Phone("B"), ""});
    const std::string a = "2717:ff48 Pocket A";
    const std::string b = "2717:ff48 Pocket B";
    EXPECT_THAT(reports, ElementsAre(Texts{a}, Texts{a, b}, Texts{b}, Texts{}));
}

TEST_F(Discovery, APhoneOnTheBridgeComesAndGoesWithoutAWebRequest)
{
    bridge.AddDevice({"A"});
    bridge.AddDevice({"B"});
    sink->then = [this](const DeviceEvent& event) {
        Korvex_ConnectMode mode = ConnectMode_Wifi;
        event.device->GetConnectMode(mode);
        EXPECT_EQ(mode, ConnectMode_Usb);
        Start(); // A sink may call the monitor from a scan, too.
    };
    const std::string withoutVendorId = Lsusb(" Nobody", "0001 ", "B");
    EXPECT_THAT(Scan(Phone("A")), ElementsAre(Arrived(kIdOfA)));
    EXPECT_THAT(Scan(Phone("A") + Phone("B")), ElementsAre(Arrived(kIdOfB)));
    EXPECT_THAT(Scan(Phone("B")), ElementsAre(std::string("-") + kIdOfA));
    EXPECT_THAT(Scan(Phone("A")), ElementsAre(std::string("-") + kIdOfB, Arrived(kIdOfA)));
    EXPECT_THAT(Scan(Phone("A") + withoutVendorId), IsEmpty());
    EXPECT_THAT(Scan(Phone("A")), IsEmpty());
    EXPECT_THAT(net->requests.All(), IsEmpty());
}

TEST_F(Discovery, ADeviceFoundOnTheCableDrivesItsOwnPhoneAlone)
{
    bridge.AddDevice({"A"});
    bridge.AddDevice({"B"});
    boost::shared_ptr<IKorvexDevice> last;
    sink->then = [&last](const DeviceEvent& event) { last = event.device; };
    EXPECT_THAT(Scan(Phone("A") + Phone("B")), ElementsAre(Arrived(kIdOfA), Arrived(kIdOfB)));
    ASSERT_TRUE(last);
    OnPause([](int) {});
    for (const char* serial : {"A", "B"})
        bridge.Script(serial, "dumpsys", {"    versionCode=120 minSdk=19\n"}); // Installed: nothing to push.
    bridge.ClearRecords();
    std::string text;
    EXPECT_EQ(last->ConnectToDevice({}, text), 0);
    ASSERT_THAT(bridge.Commands(), Not(IsEmpty()));
    for (const BridgeCommand& command : bridge.Commands())
        EXPECT_EQ(command.serial, "B");
}

TEST_F(Discovery, TheFinderIsAskedOnceAboutEachKindOfDevice)
{
    net->answer = [](const Request& request) {
        const bool first = request.url.find("first") != std::string::npos;
        return first ? Answer{"broken off", 56} : Answer{R"({"code":1,"data":[{"vid":"2717","pid":"ff48"}]})"};
    };
    EXPECT_THAT(Scan(Phone("A") + Mouse("M")), ElementsAre(Arrived(kIdOfA)));
    const std::vector<Request> requests = net->requests.Take();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].url, "https://first.invalid/api/client?type=1101&action=finddev");
    EXPECT_EQ(requests[1].url, "https://second.invalid/api/client?type=1101&action=finddev");
    for (const Request& request : requests) {
        EXPECT_EQ(request.body, "vids=2717,046d&pids=ff48,c52b&names=name,name&params=A,A&os=1&bit=1"
                                "&mac=00:00:00:00:00:00&hash=F306153B0855F32808ACFBC0061BA5DC");
        EXPECT_EQ(request.timeout, -1);
    }

    EXPECT_THAT(Scan(Phone("A") + Phone("B") + Mouse("N")), ElementsAre(Arrived(kIdOfB)));
    EXPECT_THAT(net->requests.All(), IsEmpty());
}

TEST_F(Discovery, WithoutAVerdictFromTheFinderOnlyKnownPhonesAreAnnouncedOnce)
{
    constexpr const char* kNamesTheMouse = R"({"code":0,"data":[{"vid":"046d","pid":"c52b"}]})";
    const struct {
        std::function<Answer(const Request&)> answer;
        std::size_t requests;
    } cases[] = {
        {[](const Request&) {
             return Answer{"", 7};
         },
         2},
        {[](const Request&) -> Answer { throw 42; }, 2},
        {[](const Request&) { return Answer{"<html>"}; }, 1},
        // Only an answer in JSON settles the question.
        {[](const Request&) { return Answer{kNamesTheMouse}; }, 1},
        {[](const Request&) { return Answer{}; }, 0},
    };
    bridge.AddDevice({"A"});
    for (const auto& [answer, requests] : cases) {
        net->answer = answer;
        EXPECT_THAT(Scan(Mouse("M") + Phone("A")), ElementsAre(Arrived(kIdOfA)));
        EXPECT_THAT(net->requests.Take(), SizeIs(requests));
        EXPECT_THAT(Scan(""), SizeIs(1));
    }
}

TEST_F(Discovery, WithoutAnAddressOrAServiceTheFinderRequestCountsAsFailed)
{
    bridge.AddDevice({"A"});
    bridge.AddDevice({"B"});
    {
        const ScopedEnv noFirst("KORVEX_FINDER_HOST", std::nullopt);
        const ScopedEnv noSecond("KORVEX_FINDER_SECOND_HOST", std::nullopt);
        EXPECT_THAT(Scan(Hub() + Phone("A")), ElementsAre(Arrived(kIdOfA)));
    }
    monitor->RegisterSpecialNetAccess({});
    EXPECT_THAT(Scan(Mouse() + Phone("A") + Phone("B")), ElementsAre(Arrived(kIdOfB)));
    EXPECT_THAT(net->requests.All(), IsEmpty());
    EXPECT_THAT(log.Lines(), Contains("NetCore_HttpRequest fail").Times(2));
}

TEST_F(Discovery, OfThreeScansAtOnceOneGivesUpAndDestructionWaitsForTheOthers)
{
    bridge.AddDevice({"A"});
    Watch({Phone("A")});
    std::promise<void> gate;
    std::atomic<int> waiting{0};
    OnPause([&waiting, opened = gate.get_future().share()](int) {
        ++waiting;
        opened.wait();
    });
    for (int scan = 0; scan < 3; ++scan)
        monitor->OnDeviceChange();
    EXPECT_TRUE(WaitUntil([&] { return waiting == 3; }));

    ExpectDestructionToWaitFor(gate);
    EXPECT_THAT(Changes(), ElementsAre(Arrived(kIdOfA)));
    EXPECT_THAT(log.Lines(), Contains("scan thread is full").Times(1));
    EXPECT_THAT(log.Lines(), Contains("ScanDeviceByEnumDevice end").Times(2));
}

TEST_F(Discovery, TheGuardSparesOurOwnServerAndWhatItCannotIdentify)
{
    Bystander server;
    const std::string withColon =
        "tcp        0      0 127.0.0.1:5037          0.0.0.0:*               LISTEN      " + server.Pid() + "/Tavrosd";
    EXPECT_THAT(Guard(""), ElementsAre("host:devices", "500 ms"));
    EXPECT_THAT(Guard(withColon), ElementsAre("host:devices", "500 ms"));
    EXPECT_THAT(Guard(DottedSocket("-")), ElementsAre("host:devices", "500 ms"));
    EXPECT_THAT(Guard(DottedSocket(server.Pid())), ElementsAre("host:KorvexAdb", "100 ms"));
    for (const std::string& pid : {"-" + server.Pid(), std::to_string(getpid())}) {
        bridge.Refuse("host:KorvexAdb", "unknown host service");
        EXPECT_THAT(Guard(DottedSocket(pid)), ElementsAre("host:KorvexAdb", "100 ms"));
    }
    EXPECT_FALSE(server.WasKilled());
}

TEST_F(Discovery, TheGuardEndsAForeignServerUnlessTheSettingsAllowIt)
{
    bridge.Refuse("host:KorvexAdb", "unknown host service");
    WriteFile(folder / "Korvex.ini", "[Korvex]\nUseOtherAdb=1\n");
    Bystander allowed;
    EXPECT_THAT(Guard(DottedSocket(allowed.Pid())), IsEmpty());
    EXPECT_THAT(Guard(""), ElementsAre("host:devices"));
    EXPECT_FALSE(allowed.WasKilled());

    WriteFile(folder / "Korvex.ini", "[Korvex]\nUseOtherAdb=0\n");
    Bystander foreign;
    EXPECT_THAT(Guard(DottedSocket(foreign.Pid())), ElementsAre("host:KorvexAdb", "host:KorvexAdb", "100 ms"));
    EXPECT_TRUE(foreign.WasKilled());
}

TEST_F(Discovery, AnInterruptionEndsTheGuardAndItsTemporaryFileGoes)
{
    InstallTool("netstat", "true");
    Watch({""});
    const Texts before = ListFiles("/tmp/Pendrel");
    ReplacePauses(nullptr);
    boost::thread guard([this] { monitor->ListenAdbEvent(); });
    EXPECT_TRUE(WaitUntil([&] { return !bridge.Requests().empty(); }));
    guard.interrupt();
    guard.join();

    EXPECT_TRUE(log.Has("ListenAdbEvent end"));
    unlink("/tmp/Pendrel/process.log");
    EXPECT_EQ(ListFiles("/tmp/Pendrel"), before);
}

TEST(ToolOutput, MakesItsFolderClosesItToOthersAndFollowsNoPlantedLink)
{
    const ::TempDir base;
    EXPECT_EQ(RunIntoFile("echo one", base / "logs/out"), "one\n");

    WriteFile(base / "precious", "kept");
    fs::permissions(base / "logs", fs::perms::all);
    fs::remove(base / "logs/out");
    fs::create_symlink(base / "precious", base / "logs/out");
    EXPECT_EQ(RunIntoFile("echo two", base / "logs/out"), "two\n");
    EXPECT_EQ(ReadFile(base / "precious"), "kept");
    EXPECT_EQ(fs::status(base / "logs").permissions(), fs::perms(0755));
}

TEST(ToolOutput, RunsNothingInAFolderThatIsALinkOrSomeoneElses)
{
    const ::TempDir base;
    WriteFile(base / "real/out", "forged");
    fs::create_symlink(base / "real", base / "link");
    const std::string command = "touch " + base / "ran" + "; echo output";
    EXPECT_EQ(RunIntoFile(command, base / "link/out"), "");

    // Root can give a folder away; for anybody else, root's will do.
    const bool givenAway = chown((base / "real").c_str(), geteuid() + 1, getegid()) == 0;
    EXPECT_EQ(RunIntoFile(command, givenAway ? base / "real/out" : "/proc/out"), "");
    EXPECT_THAT(ListFiles(base.Path()), ElementsAre("real/out"));
    EXPECT_EQ(ReadFile(base / "real/out"), "forged");
}

TEST(DeviceList, KeepsTheFirstItemOfAKeyAndFiltersCopiesInKeyOrder)
{
    struct {
        char key[2];
        int vid;
        int pid;
        _DeviceItem_t item{};
    } entries[] = {{"c", 7, 5}, {"a", 7, 6}, {"b", 8, 5}, {"a", 9, 9}};
    for (auto& [key, vid, pid, item] : entries) {
        static_cast<ListResultItem_t&>(item) = {1, vid, pid, "bus", "port", key, "vendor", "serial", 2, "note"};
        AddItemToList(key, &item);
    }
    EXPECT_EQ(GetItemFromList(entries[3].key), &entries[1].item);

    const auto names = [](int vid, int pid) {
        std::list<ListResultItem_t*> copies;
        EXPECT_FALSE(CreateFilteredList(&copies, vid, pid));
        std::string text;
        for (ListResultItem_t* copy : copies) {
            const std::unique_ptr<ListResultItem_t> owner(copy);
            EXPECT_THAT(*copy, FieldsAre(1, Gt(0), Gt(0), "", "", _, "vendor", "serial", 2, ""));
            text += copy->name;
        }
        return text;
    };
    EXPECT_THAT((Texts{names(0, 0), names(7, 0), names(7, 5), names(0, 5), names(9, 9)}),
                ElementsAre("abc", "ac", "c", "", ""));

    for (auto& entry : entries) {
        RemoveItemFromList(&entry.item);
        EXPECT_FALSE(IsItemAlreadyStored(entry.key));
        EXPECT_EQ(GetItemFromList(entry.key), nullptr);
    }
}

} // namespace
