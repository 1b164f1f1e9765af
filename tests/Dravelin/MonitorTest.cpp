// The library's settings, the monitor's life, pairing, and the JSON commands.

#include "MonitorTest.h"

#include "PhonePairing.h"

#include <boost/weak_ptr.hpp>

#include <algorithm>
#include <set>

#include <pthread.h>

using namespace testing;

namespace {

using Texts = std::vector<std::string>;

constexpr const char* kUntouched = "as the host left it";

/// Until the end of the scope no thread can be started, because its stack would not fit the address space.
class NoNewThreads {
public:
    NoNewThreads()
    {
        pthread_getattr_default_np(&m_attributes);
        pthread_attr_getstacksize(&m_attributes, &m_usualSize);
        SetStackSize(std::size_t{1} << 60);
    }

    ~NoNewThreads()
    {
        SetStackSize(m_usualSize);
        pthread_attr_destroy(&m_attributes);
    }

private:
    void SetStackSize(std::size_t size)
    {
        pthread_attr_setstacksize(&m_attributes, size);
        EXPECT_EQ(pthread_setattr_default_np(&m_attributes), 0);
    }

    pthread_attr_t m_attributes{};
    std::size_t m_usualSize = 0;
};

class Monitor : public MonitorTest {
protected:
    XErrorcode Invoke(std::string request)
    {
        result = kUntouched;
        return monitor->MonitorInvoke(request, result);
    }

    XErrorcode InvokeOn(const std::string& command, const std::string& path)
    {
        return Invoke(R"({"Msg":")" + command + R"(","Path":")" + path + R"("})");
    }

    XErrorcode Generate(const std::string& path, const std::string& width = "300")
    {
        return Invoke(R"({"Msg":"GenerateQRCode","SavePath":")" + path + R"(","Width":)" + width + "}");
    }

    int AdvertisedPort()
    {
        EXPECT_EQ(Generate(folder / "code.bmp"), 0);
        return phone::ScanPairingCode(folder / "code.bmp").port;
    }

    static void Announce(const std::string& ip, int port = kPort)
    {
        EXPECT_EQ(Exchange(port, HttpText("GET /?type=44&ip=" + ip)), "200 OK");
    }

    /// Ends the monitor, so that no pairing is still to come, and gives the address of each phone that it announced.
    Texts FinalArrivals()
    {
        monitor.reset();
        Texts addresses;
        for (const auto& [device, change] : sink->events.All()) {
            EXPECT_EQ(change, DeviceChange_Arrived);
            Korvex_ConnectMode mode = ConnectMode_Usb;
            device->GetConnectMode(mode);
            std::string url;
            device->GetMediaPlayUrl(url, "");
            const std::size_t start = url.find("//") + 2;
            addresses.push_back(mode == ConnectMode_Usb ? "USB" : url.substr(start, url.find(':', start) - start));
        }
        return addresses;
    }

    bool WaitForArrivals(std::size_t count)
    {
        return WaitUntil([&] { return sink->events.All().size() >= count; });
    }

    std::string result;
};

TEST(Module, TheFirstModeFixesTheCompanionAndThePorts)
{
    for (const int mode : {1, 0, 2, -1}) {
        SCOPED_TRACE(mode);
        CDravelinModule module;
        module.SetMode(mode);
        EXPECT_EQ(module.DesktopPort(), 0);
        module.Init();
        const int firstLocalPort = module.GetNextLocalPort();
        module.SetMode(mode == 1 ? 0 : 1);
        module.Init();

        const CompanionSettings companion = module.Companion();
        const Texts names = {companion.package, companion.packageFile, companion.activity,
                             companion.startServerReceiver};
        const std::vector<int> ports = {module.DesktopPort(), firstLocalPort,     module.GetNextLocalPort(),
                                        companion.secondPort, companion.httpPort, companion.wifiServicePort};
        if (mode == 1) {
            EXPECT_THAT(names, ElementsAre("com.vantiqo.dorvane", "dorvane.apk",
                                           "com.vantiqo.dorvane.activity.ConnectPCActivity",
                                           "com.vantiqo.plintra.broadcast.ADBStartServerReceiver"));
            EXPECT_THAT(ports, ElementsAre(12200, 21300, 21301, 22379, 22383, 22381));
        } else {
            EXPECT_THAT(names,
                        ElementsAre("com.vantiqo.plintra", "pendrel.apk ", "com.vantiqo.plintra.activity.MainActivity",
                                    "com.vantiqo.plintra.broadcast.ADBStartServerReceiver"));
            EXPECT_THAT(ports, ElementsAre(12100, 22300, 22301, 22279, 22283, 22281));
        }
        EXPECT_EQ(module.IsTransferMode(), mode != 1);
    }
}

TEST(Module, ThreadsShareOutEveryLocalPortOnceAndThenGetNone)
{
    CDravelinModule module;
    module.Init();
    const auto takeAll = [&module] {
        std::vector<int> ports;
        while (const int port = module.GetNextLocalPort())
            ports.push_back(port);
        return ports;
    };
    auto other = std::async(std::launch::async, takeAll);
    std::vector<int> ports = takeAll();
    for (const int port : other.get())
        ports.push_back(port);

    std::sort(ports.begin(), ports.end());
    EXPECT_EQ(ports.size(), 65536U - 22300U);
    EXPECT_EQ(std::adjacent_find(ports.begin(), ports.end()), ports.end());
    EXPECT_EQ(ports.back(), 65535);
}

TEST_F(Monitor, InitTakesTheHostsSettingsAndListensUntilTheMonitorIsGone)
{
    Start(1);
    char hostName[256] = {};
    ASSERT_EQ(gethostname(hostName, sizeof hostName), 0);
    EXPECT_EQ(_AtlModuleAndroid.HostName(), hostName);
    EXPECT_THAT(ListFiles(folder.Path()), ElementsAre("Dravelin.db"));
    EXPECT_THAT(log.Lines(), ElementsAre("Init begin", "Init End"));

    Start(0);
    EXPECT_EQ(AdvertisedPort(), 12200);
    monitor->UnInit();
    Announce("10.0.0.1", 12200);
    EXPECT_THAT(FinalArrivals(), ElementsAre("10.0.0.1"));
    EXPECT_FALSE(IsListening(12200));

    monitor = std::make_unique<CKorvexDravelin>();
    Start(1);
    EXPECT_EQ(AdvertisedPort(), 12200);
}

TEST_F(Monitor, TriesFiveFurtherPortsAndAdvertisesTheOneItGot)
{
    std::vector<UniqueFd> taken;
    for (int port = kPort; port < kPort + 5; ++port)
        taken.emplace_back(phone::Listen(kLoopback, port));
    Start();
    EXPECT_EQ(AdvertisedPort(), kPort + 5);
    Announce("10.0.0.1", kPort + 5);
    EXPECT_THAT(FinalArrivals(), ElementsAre("10.0.0.1"));
}

TEST_F(Monitor, WithAllSixPortsTakenStillPairsByCode)
{
    std::vector<UniqueFd> taken;
    for (int port = kPort; port <= kPort + 5; ++port)
        taken.emplace_back(phone::Listen(kLoopback, port));
    Start();
    EXPECT_THAT(log.Lines(), ElementsAre("Init begin", "http server fail", "Init End"));
    EXPECT_EQ(AdvertisedPort(), kPort + 5);
    EXPECT_FALSE(IsListening(kPort + 6));
    EXPECT_EQ(Invoke(R"({"Msg":"QRCodeConnect","Code":"0a000001"})"), 0);
    EXPECT_THAT(FinalArrivals(), ElementsAre("10.0.0.1"));
}

TEST_F(Monitor, OnlyANoticeWithADottedAddressOrNoneAnnouncesAPhone)
{
    Start();
    for (const std::string& request : {
             HttpText("GET /any/path?type=44&ip=10.0.0.1"),
             HttpText("POST /", "ip=10%2E0.0.2&TYPE=44"),
             HttpText("GET /?type=44"),
             HttpText("GET /?type=44&ip="),
             HttpText("GET /?type=43&ip=10.0.0.3"),
             HttpText("GET /?type=x44&ip=10.0.0.4"),
             HttpText("GET /?ip=10.0.0.5"),
         })
        EXPECT_EQ(Exchange(kPort, request), "200 OK") << request;
    for (const char* address : {"phone.example", "10.0.0.6:80", "10.0.0.7/x%3F", "10.0.0.8@10.0.0.9", "10.0.0.10%0D%0A",
                                "+10.0.0.11", "10.0.12", "10.0.0.256", "0x0a.0.0.13", "167772174", "::1"})
        Announce(address);
    EXPECT_THAT(FinalArrivals(), UnorderedElementsAre("10.0.0.1", "10.0.0.2", "USB", "USB"));
}

TEST_F(Monitor, EachPairingMakesANewDeviceWithTheServiceOfThatTimeAndKeepsIt)
{
    ASSERT_EQ(monitor->Init(0, folder.Path(), sink), 0);
    Announce("10.0.0.1");
    ASSERT_TRUE(WaitForArrivals(1));
    monitor->RegisterSpecialNetAccess(net);
    Announce("10.0.0.1");
    ASSERT_TRUE(WaitForArrivals(2));

    std::set<std::string> ids;
    std::vector<XErrorcode> results;
    std::vector<boost::weak_ptr<IKorvexDevice>> devices;
    for (const DeviceEvent& event : sink->events.Take()) {
        std::string text;
        event.device->GetIdentify(text);
        ids.insert(text);
        results.push_back(event.device->GetSMS({}, {}, text));
        devices.emplace_back(event.device);
    }
    EXPECT_THAT(ids, AllOf(SizeIs(2), Each(MatchesRegex("[0-9A-F]{32}"))));
    EXPECT_THAT(results, ElementsAre(-1, 0));
    EXPECT_THAT(net->requests.All(), ElementsAre(Field(&Request::url, "http://10.0.0.1:22283/msg")));

    EXPECT_FALSE(devices[0].expired());
    monitor.reset();
    EXPECT_TRUE(devices[0].expired() && devices[1].expired());
    EXPECT_TRUE(sink.unique() && net.unique());
}

TEST_F(Monitor, AnArrivalIsTracedUnderTheDevicesId)
{
    Start();
    internal::CaptureStdout();
    Announce("10.0.0.1");
    const bool arrived = WaitForArrivals(1);
    const std::string trace = internal::GetCapturedStdout();
    ASSERT_TRUE(arrived);
    std::string id;
    sink->events.All().front().device->GetIdentify(id);
    EXPECT_EQ(trace, "InterNotifyDevice begin------------1\n"
                     "InterNotifyDevice begin------------3\n"
                     "InterNotifyDevice begin------------" +
                         id +
                         "\n"
                         "needNotify begin------------" +
                         id +
                         "\n"
                         "InterNotifyDevice begin------------4\n");
}

TEST_F(Monitor, WithoutASinkANoticeMakesNoDevice)
{
    ASSERT_EQ(monitor->Init(0, folder.Path(), {}), 0);
    internal::CaptureStdout();
    Announce("10.0.0.1");
    monitor.reset();
    EXPECT_EQ(internal::GetCapturedStdout(), "InterNotifyDevice begin------------1\n");
}

TEST_F(Monitor, ASinkMayCallEveryOperationFromAnAnnouncement)
{
    std::promise<void> done;
    sink->then = [&](const DeviceEvent&) {
        if (sink->events.All().size() > 1)
            return;
        Start();
        EXPECT_EQ(monitor->StartListen(), 0);
        EXPECT_EQ(monitor->RegisterMonitorEvent({}), 0);
        EXPECT_EQ(AdvertisedPort(), kPort);
        EXPECT_EQ(InvokeOn("GetAllBackupsInfo", folder.Path()), 0);
        EXPECT_EQ(Invoke(R"({"Msg":"QRCodeConnect","Code":"0a000002"})"), 0);
        Announce("10.0.0.3");
        monitor->UnInit();
        EXPECT_THAT(sink->events.All(), SizeIs(1)) << "announcements come one at a time";
        done.set_value();
    };
    Start();
    Announce("10.0.0.1");
    done.get_future().wait();
    EXPECT_THAT(FinalArrivals(), UnorderedElementsAre("10.0.0.1", "10.0.0.2", "10.0.0.3"));
}

TEST_F(Monitor, ASinkThatThrowsIsStillToldOfTheNextPhone)
{
    sink->then = [](const DeviceEvent&) { throw 42; };
    Start();
    Announce("10.0.0.1");
    Announce("10.0.0.2");
    EXPECT_THAT(FinalArrivals(), UnorderedElementsAre("10.0.0.1", "10.0.0.2"));
}

TEST_F(Monitor, AThreadThatCannotStartCostsOnlyThatPairing)
{
    Start();
    {
        const NoNewThreads scope;
        Announce("10.0.0.1");
        EXPECT_EQ(Invoke(R"({"Msg":"QRCodeConnect","Code":"0a000002"})"), -1);

        CKorvexHttpServer server;
        server.Init(kPort + 1, CKorvexHttpServer::kNotifyMode);
        EXPECT_FALSE(server.StartListen());
        EXPECT_FALSE(IsListening(kPort + 1));
    }
    Announce("10.0.0.3");
    EXPECT_THAT(FinalArrivals(), ElementsAre("10.0.0.3"));
}

TEST_F(Monitor, DestructionWaitsForThePairingsUnderWay)
{
    std::promise<void> gate;
    sink->then = [opened = gate.get_future().share()](const DeviceEvent&) { opened.wait(); };
    Start();
    Announce("10.0.0.1");
    Announce("10.0.0.2");
    ExpectDestructionToWaitFor(gate);
    EXPECT_THAT(FinalArrivals(), UnorderedElementsAre("10.0.0.1", "10.0.0.2"));
}

TEST_F(Monitor, AFloodOfNoticesCostsNoThreadsAndAPhoneAfterItStillPairs)
{
    constexpr int kFlood = 3000;
    constexpr std::size_t kFewThreads = 4;
    constexpr std::size_t kAccepted = 1 + CKorvexDravelin::kMaxPendingPairings;
    std::promise<void> gate;
    sink->then = [opened = gate.get_future().share()](const DeviceEvent&) { opened.wait(); };
    Start();
    const std::size_t threads = CountThreads();
    Announce("10.0.0.1");
    ASSERT_TRUE(WaitForArrivals(1));

    // Each notice is answered before the next is sent, so each has been taken or dropped by then.
    std::size_t peak = 0;
    for (int notice = 1; notice <= kFlood; ++notice) {
        Announce("10.0.0.1");
        if (notice % 100 == 0)
            peak = std::max(peak, CountThreads());
    }
    EXPECT_LE(peak, threads + kFewThreads);
    EXPECT_EQ(Invoke(R"({"Msg":"QRCodeConnect","Code":"0a000002"})"), -1);
    EXPECT_TRUE(log.Has("pairing dropped"));

    gate.set_value();
    ASSERT_TRUE(WaitForArrivals(kAccepted));
    Announce("10.0.0.3");
    EXPECT_EQ(Invoke(R"({"Msg":"QRCodeConnect","Code":"0a000004"})"), 0);
    const Texts arrivals = FinalArrivals();
    ASSERT_EQ(arrivals.size(), kAccepted + 2);
    EXPECT_THAT(Texts(arrivals.begin() + kAccepted, arrivals.end()), ElementsAre("10.0.0.3", "10.0.0.4"));
}

TEST_F(Monitor, RejectsARequestThatIsNotJsonOrNamesNoCommand)
{
    const std::pair<const char*, XErrorcode> cases[] = {
        {"", 2},
        {"GenerateQRCode", 2},
        {R"({"Msg":"QRCodeConnect")", 2},
        {"{}", 7},
        {R"(["QRCodeConnect"])", 7},
        {R"({"Msg":"qrcodeconnect"})", 7},
        {R"({"Msg":{"QRCodeConnect":1}})", 7},
    };
    Start();
    for (const auto& [request, expected] : cases) {
        EXPECT_EQ(Invoke(request), expected) << request;
        EXPECT_EQ(result, kUntouched);
    }
    EXPECT_THAT(FinalArrivals(), IsEmpty());
}

TEST_F(Monitor, APairingCodeGivesAnAddressOrElseAPhoneOnTheCable)
{
    Start();
    for (const std::string code : {R"(,"Code":"0A00ff01")", R"(,"Code":"0105")", R"(,"Code":"123")", ""}) {
        EXPECT_EQ(Invoke(R"({"Msg":"QRCodeConnect")" + code + "}"), 0) << code;
        EXPECT_EQ(result, kUntouched);
    }
    EXPECT_THAT(FinalArrivals(), UnorderedElementsAre("10.0.255.1", "192.168.1.5", "USB", "USB"));
}

TEST_F(Monitor, ThePairingImageNamesTheManagersPortBeforeInit)
{
    EXPECT_EQ(AdvertisedPort(), 12100);
    EXPECT_EQ(result, kUntouched);
    EXPECT_THAT(log.Lines(), ElementsAre(HasSubstr("SavePath"),
                                         MatchesRegex(R"(\{"ip":\[("[0-9.]+",?)+\],"port":12100,"type":44\})"),
                                         "GenerateQRCode success", "GenerateQRCode end"));
}

TEST_F(Monitor, APairingImageThatWasNotWrittenGivesSeven)
{
    for (const char* width : {"20", "-300", "null", R"("300")", "2000000000"})
        EXPECT_EQ(Generate(folder / "code.bmp", width), 7) << width;
    EXPECT_EQ(Generate(folder / "missing/code.bmp"), 7);
    EXPECT_EQ(Generate(""), 7);
    EXPECT_THAT(ListFiles(folder.Path()), IsEmpty());
    EXPECT_FALSE(log.Has("GenerateQRCode success"));
}

TEST_F(Monitor, EachBackupCommandReachesItsOwnReader)
{
    const std::string backup = folder / "one";
    WriteFile(backup + "/Info", R"({"DeviceName":"Mira"})");
    WriteFile(backup + "/Contact", R"([{"FirstName":"Zoë"}])");
    WriteFile(backup + "/Message", R"([{"Content":"hello"}])");
    WriteFile(backup + "/CallHistory", R"([{"Number":"555"}])");
    WriteFile(backup + "/BookMark", "[]");
    const struct {
        const char* command;
        std::string path;
        std::string part;
    } cases[] = {
        {"ParseBackupInfo", backup, R"({"BackupDate":"","DeviceName":"Mira","Directory":")" + backup + '"'},
        {"ParseBackupInfo", backup, R"("Platform":1,)"},
        {"ParseBackupViewInfo", backup, R"("RealPath":")" + backup + R"(/Message")"},
        {"ParseContactBackupInfo", backup + "/Contact", R"("FirstName":"Zoë")"},
        {"ParseSMSBackupInfo", backup + "/Message", R"("Content":"hello")"},
        {"ParseCallHisBackupInfo", backup + "/CallHistory", R"("Number":"555")"},
        {"GetAllBackupsInfo", folder.Path(), R"([{"BackupDate":"","DeviceName":"Mira")"},
    };
    for (const auto& [command, path, part] : cases) {
        EXPECT_EQ(InvokeOn(command, path), 0) << command;
        EXPECT_THAT(result, AllOf(HasSubstr(part), Not(HasSubstr(kUntouched))));
    }
}

TEST_F(Monitor, AnEmptyBackupFolderIsReadAMissingOneIsAFailureAndAMissingListIsEmpty)
{
    EXPECT_EQ(InvokeOn("ParseBackupInfo", folder.Path()), 0);
    EXPECT_EQ(result, R"({"BackupDate":"","DeviceName":"","Directory":")" + folder.Path() +
                          R"(","Encrypt":false,"OSVer":"","Platform":1,"Size":0.0})");

    for (const char* command : {"ParseBackupInfo", "ParseBackupViewInfo", "GetAllBackupsInfo"}) {
        EXPECT_EQ(InvokeOn(command, folder / "missing"), 3004) << command;
        EXPECT_EQ(result, kUntouched);
    }
    for (const char* command : {"ParseContactBackupInfo", "ParseSMSBackupInfo", "ParseCallHisBackupInfo"}) {
        EXPECT_EQ(InvokeOn(command, folder / "missing"), 0) << command;
        EXPECT_EQ(result, "[]");
    }
}

} // namespace
