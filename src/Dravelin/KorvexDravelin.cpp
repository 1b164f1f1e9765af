#include "KorvexDravelin.h"

#include "Companion.h"
#include "DravelinModule.h"
#include "GUIDHelp.h"
#include "HostCalls.h"
#include "SqliteManager.h"
#include "USBDevice.h"
#include "XNetCore.h"
#include "device/KorvexAndroidDevice.h"
#include "filesystem/path_utility.h"
#include "format_utility.h"

#include <boost/make_shared.hpp>

#include <cstdio>

#include <arpa/inet.h>
#include <unistd.h>

namespace {

constexpr int kFurtherPorts = 5;

std::string HostName()
{
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

bool IsIPv4Address(const std::string& text)
{
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

boost::shared_ptr<IKorvexDevice> CreateDevice(const boost::shared_ptr<USBDevice>& descriptor,
                                              const boost::shared_ptr<INetAccessEvent>& netService)
{
    std::puts("InterNotifyDevice begin------------3");
    const auto device = boost::make_shared<CKorvexAndroidDevice>();
    device->SetNetAccessEvent(netService);
    descriptor->m_adbSerial = descriptor->m_phoneId;
    device->SetUsbDevice(descriptor);
    return device;
}

} // namespace

CKorvexDravelin::~CKorvexDravelin()
{
    m_stop = true;
    m_server.UnInit();
    m_pairings.Close();
    m_threads.Close();
    m_devices.clear();
    m_sink.reset();
    m_netService.reset();
}

XErrorcode CKorvexDravelin::Init(int mode, const std::string& dataDir, boost::shared_ptr<IKorvexDeviceEvent> sink)
{
    return Guarded([&] {
        _AtlModuleAndroid.SetDataDirectory(dataDir);
        _AtlModuleAndroid.SetMode(mode);
        _AtlModuleAndroid.Init();
        const std::string log =
            ku::filesystem::path_utility::combine(dataDir.c_str(), "../log/KorvexDravelin.log", "/");
        CWriteLog::Get()->InitLog(log.c_str(), 1);
        Log("Init begin");
        {
            const std::lock_guard lock(m_hostMutex);
            m_sink.swap(sink);
        }
        _AtlModuleAndroid.SetHostName(HostName());
        CSqliteManager2::get_instance()->Init();
        if (!m_serverStarted.exchange(true))
            StartServer();
        NetCore_Init();
        Log("Init End");
        return XErrorcode_Success;
    });
}

void CKorvexDravelin::StartServer()
{
    const auto listenOn = [this](int port) {
        _AtlModuleAndroid.SetDesktopPort(port);
        m_server.Init(port, CKorvexHttpServer::kNotifyMode);
        return m_server.StartListen();
    };
    m_server.AddObserver("", this);
    const int first = _AtlModuleAndroid.DesktopPort();
    if (listenOn(first))
        return;
    Log("http server fail");
    for (int port = first + 1; port <= first + kFurtherPorts; ++port) {
        if (listenOn(port))
            return;
    }
}

XErrorcode CKorvexDravelin::RegisterSpecialNetAccess(boost::shared_ptr<INetAccessEvent> service)
{
    // Swapped, so that the old service's destructor, which is the host's code, runs outside the lock.
    const std::lock_guard lock(m_hostMutex);
    m_netService.swap(service);
    return XErrorcode_Success;
}

boost::shared_ptr<IKorvexDeviceEvent> CKorvexDravelin::Sink() const
{
    const std::lock_guard lock(m_hostMutex);
    return m_sink;
}

boost::shared_ptr<INetAccessEvent> CKorvexDravelin::NetService() const
{
    const std::lock_guard lock(m_hostMutex);
    return m_netService;
}

void CKorvexDravelin::NotifyHttpMsg(HttpServerInfo* info)
{
    Log("NotifyHttpMsg begin");
    if (info->type != HttpData_Received)
        return;
    const int command = ku::text::format_utility_t<char>::str_to_sint32(info->GetParam("type").c_str());
    Log("NotifyHttpMsg recv command");
    if (command != CommandType_QRCodeConnect)
        return;
    std::string ip = info->GetParam("ip");
    Log(ip);
    // Anyone on the network may send this text, and it becomes part of every URL of the device.
    if (ip.empty() || IsIPv4Address(ip))
        StartPairing(std::move(ip));
}

bool CKorvexDravelin::StartPairing(std::string ip)
{
    if (m_pairings.Post([this, ip = std::move(ip)]() mutable { NotiWifiDevice(DeviceChange_Arrived, ip); }))
        return true;
    Log("pairing dropped");
    return false;
}

void CKorvexDravelin::NotiWifiDevice(Korvex_DeviceChange change, std::string& ip)
{
    USBDeviceList devices = {boost::make_shared<USBDevice>()};
    devices.front()->m_ip = ip;
    devices.front()->m_serial = CGUIDHelp::CreateGUID_N();
    const std::lock_guard lock(m_mutex);
    InterNotifyDevice(change, devices);
}

void CKorvexDravelin::InterNotifyDevice(Korvex_DeviceChange change, USBDeviceList& devices)
{
    std::puts("InterNotifyDevice begin------------1");
    if (devices.empty()) {
        std::puts("InterNotifyDevice begin------------2");
        return;
    }
    const auto sink = Sink();
    if (!sink)
        return;
    for (const auto& descriptor : devices) {
        const std::string id = descriptor->GetUniqueDeviceID();
        if (change == DeviceChange_Arrived) {
            m_devices.insert_or_assign(id, CreateDevice(descriptor, NetService()));
            std::printf("InterNotifyDevice begin------------%s\n", id.c_str());
            std::printf("needNotify begin------------%s\n", id.c_str());
        }
        const auto entry = m_devices.find(id);
        if (entry == m_devices.end())
            continue;
        std::puts("InterNotifyDevice begin------------4");
        RunGuarded([&] { sink->OnDeviceChanged(entry->second, change); });
        if (change == DeviceChange_Removed)
            m_devices.erase(entry);
    }
}
