// How the monitor turns the USB watcher's list into arrivals and removals.

#include "DeviceFinder.h"
#include "HostCalls.h"
#include "KorvexDravelin.h"
#include "MessageWindow.h"
#include "Pause.h"
#include "device/Bridge.h"
#include "json/JsonText.h"

#include <algorithm>
#include <cstdio>

namespace {

using namespace std::chrono_literals;

constexpr int kMaxScans = 2;
constexpr int kFinderKnowsPhones = 1;

/// Counts a scan for as long as it runs.
class ScanTicket {
public:
    explicit ScanTicket(std::atomic<int>& count) : m_count(count) { ++m_count; }
    ScanTicket(const ScanTicket&) = delete;
    ScanTicket& operator=(const ScanTicket&) = delete;
    ~ScanTicket()
    {
        if (!m_returned)
            --m_count;
    }

    /// Looks and counts down in one step, or all the scans of a burst could give up together.
    bool ReturnIfFull()
    {
        for (int count = m_count; count > kMaxScans && !m_returned;)
            m_returned = m_count.compare_exchange_weak(count, count - 1);
        return m_returned;
    }

private:
    std::atomic<int>& m_count;
    bool m_returned = false;
};

bool IsListed(const USBDevice& device, const USBDeviceList& list)
{
    const std::string id = device.GetUniqueDeviceID();
    return std::any_of(list.begin(), list.end(), [&id](const auto& other) { return other->GetUniqueDeviceID() == id; });
}

void PrintSizes(std::size_t first, std::size_t second)
{
    std::printf("-----------%zu---%zu----\n", first, second);
}

USBDeviceList Removed(const USBDeviceList& last, const USBDeviceList& current)
{
    USBDeviceList removed;
    std::copy_if(last.begin(), last.end(), std::back_inserter(removed),
                 [&current](const auto& device) { return !IsListed(*device, current); });
    return removed;
}

USBDeviceList Added(const USBDeviceList& last, const USBDeviceList& current)
{
    USBDeviceList added;
    for (const auto& device : current) {
        PrintSizes(current.size(), added.size());
        if (!IsListed(*device, last))
            added.push_back(device);
    }
    return added;
}

void MarkThoseOnTheBridge(const USBDeviceList& devices)
{
    std::vector<ADBFindDeviceStr> listed;
    InterGetAdbDevice(listed);
    PrintSizes(listed.size(), devices.size());
    for (const ADBFindDeviceStr& entry : listed) {
        for (const auto& device : devices) {
            std::printf("-----------deviceVect[i].wstrProductId:%s-------\n", entry.serial.c_str());
            if (device->m_phoneId == entry.serial) {
                device->m_adbSerial = device->m_phoneId;
                break;
            }
        }
    }
}

} // namespace

void CKorvexDravelin::OnDeviceChange()
{
    std::puts("OnDeviceChange --------------------");
    m_threads.Start([this] { ScanDeviceByEnumDevice(); });
}

void CKorvexDravelin::ScanDeviceByEnumDevice()
{
    Log("ScanDeviceByEnumDevice begin");
    {
        ScanTicket ticket(m_scanCount);
        Pause(500ms);
        if (ticket.ReturnIfFull()) {
            Log("scan thread is full");
            return;
        }
        const std::lock_guard lock(m_mutex);
        ScanListing();
    }
    Log("ScanDeviceByEnumDevice end");
}

void CKorvexDravelin::ScanListing()
{
    const USBDeviceList current = CMessageWindow::get_instance()->Devices();
    std::printf("CMessageWindow::get_instance()->m_allusbDevice.size = %zu------------------\n", current.size());
    USBDeviceList removed = Removed(m_lastScan, current);
    InterNotifyDevice(DeviceChange_Removed, removed);
    USBDeviceList added = Added(m_lastScan, current);
    m_lastScan = current;

    MarkThoseOnTheBridge(added);
    USBDeviceList phones, others, undecided;
    CheckCacheDevice(added, phones, others, undecided);
    if (undecided.empty()) {
        std::puts("-----------report android device----");
        Log("report android device");
    } else if (LearnFromFinder(undecided)) {
        phones = others = undecided = {};
        CheckCacheDevice(added, phones, others, undecided);
    }
    InterNotifyDevice(DeviceChange_Arrived, phones);
}

void CKorvexDravelin::CheckCacheDevice(USBDeviceList& devices, USBDeviceList& phones, USBDeviceList& others,
                                       USBDeviceList& undecided)
{
    const auto listFor = [&](const USBDevice& device) -> USBDeviceList& {
        if (!device.m_adbSerial.empty())
            return phones;
        const auto vendor = m_finderCache.find(device.m_vid);
        if (vendor == m_finderCache.end() || vendor->second.count(device.m_pid) == 0)
            return undecided;
        return vendor->second.at(device.m_pid) ? phones : others;
    };
    for (const auto& device : devices) {
        if (!device->m_vid.empty())
            listFor(*device).push_back(device);
    }
}

bool CKorvexDravelin::LearnFromFinder(const USBDeviceList& undecided)
{
    const std::optional<std::string> reply = AskDeviceFinder(NetService(), undecided);
    Log(reply.value_or(""));
    if (!reply) {
        Log("NetCore_HttpRequest fail");
        return false;
    }
    Json::Value root;
    if (!json::parse(*reply, root))
        return false;
    for (const auto& device : undecided)
        m_finderCache[device->m_vid][device->m_pid] = false;
    if (json::asInt(json::member(root, "code")) != kFinderKnowsPhones)
        return false;
    for (const Json::Value& phone : json::elements(json::member(root, "data")))
        m_finderCache[json::asString(json::member(phone, "vid"))][json::asString(json::member(phone, "pid"))] = true;
    return true;
}
