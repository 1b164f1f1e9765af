#pragma once

#include "KorvexHttpServer.h"
#include "ThreadGroup.h"
#include "WorkQueue.h"

#include <korvex/Monitor.h>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct USBDevice;
using USBDeviceList = std::vector<boost::shared_ptr<USBDevice>>;

/// The monitor behind IKorvexMonitorAddin, which documents the host's operations. libBrisel compiles the constructor;
/// of libDravelin it can reach only the server's constructor, the virtual table and the destructor.
class KORVEX_EXPORT CKorvexDravelin final : public IKorvexMonitorAddin, public HttpServerListen {
public:
    /// Pairings run one at a time on one thread of the monitor, which starts with the first; they would wait for one
    /// another anyway, since each announces under the monitor's mutex. This many may wait behind the one that is being
    /// announced: enough for every phone of a busy desk during a slow call of the host's sink. A notice past them is
    /// dropped, so that a flood of notices costs the host no threads, and no memory but that of the devices that it is
    /// given, which the device map keeps until the monitor is destroyed.
    static constexpr std::size_t kMaxPendingPairings = 32;

    /// Stops the server, then waits for the pairings that were accepted and the scans under way.
    ~CKorvexDravelin();

    /// A second call takes the new settings and sink, and leaves the server as it is.
    XErrorcode Init(int mode, const std::string& dataDir, boost::shared_ptr<IKorvexDeviceEvent> sink) override;
    void UnInit() override { m_stop = true; }
    XErrorcode StartListen() override { return XErrorcode_Success; }
    XErrorcode MonitorInvoke(std::string& request, std::string& result) override;
    XErrorcode RegisterMonitorEvent(boost::shared_ptr<IKorvexMonitorEvent>) override { return XErrorcode_Success; }
    XErrorcode RegisterSpecialNetAccess(boost::shared_ptr<INetAccessEvent> service) override;
    void GetDataFromPlist(std::string&, std::string&, std::string&) override {}
    XErrorcode DecryptDataFromBackupDB(std::string&,
                                       unsigned char* (*&)(unsigned char*, int, std::string&, void*, int&), void*,
                                       boost::shared_ptr<IProgressCallback>, void*, int*) override
    {
        return XErrorcode_Unsupported;
    }

    /// Hands StartPairing each pairing notice whose address is empty or a dotted IPv4 address.
    void NotifyHttpMsg(HttpServerInfo* info) override;

    /// Queues the announcement of the phone at `ip`, or without one of a phone on the cable, for the pairing thread.
    /// False, with the log line "pairing dropped", if kMaxPendingPairings already wait, the monitor is being destroyed,
    /// or the pairing thread could not be started.
    bool StartPairing(std::string ip);

    // USB discovery (usb/), which nothing in the library starts.

    /// Keeps our own debug-bridge server on its port, ending any other that holds it, until UnInit is called or the
    /// calling boost::thread is interrupted. With Korvex.UseOtherAdb set, only sees to it that some server runs.
    void ListenAdbEvent();

    /// Starts a scan on a thread of its own. Has the form of CMessageWindow's callback.
    void OnDeviceChange();

    /// Reports the phones that have left or joined CMessageWindow's list since the last scan.
    void ScanDeviceByEnumDevice();

private:
    void StartServer();
    void NotiWifiDevice(Korvex_DeviceChange change, std::string& ip);

    // These four need m_mutex held.
    void InterNotifyDevice(Korvex_DeviceChange change, USBDeviceList& devices);
    void ScanListing();
    void CheckCacheDevice(USBDeviceList& devices, USBDeviceList& phones, USBDeviceList& others,
                          USBDeviceList& undecided);
    /// Enters the device finder's verdicts in the cache. True if it named the phones.
    bool LearnFromFinder(const USBDeviceList& undecided);

    boost::shared_ptr<IKorvexDeviceEvent> Sink() const;
    boost::shared_ptr<INetAccessEvent> NetService() const;

    /// Guards the last scan, the finder cache and the devices. Held across the sink's call, so that announcements come
    /// one at a time; therefore no operation of the host may take it.
    std::mutex m_mutex;
    USBDeviceList m_lastScan;
    std::map<std::string, std::map<std::string, bool>> m_finderCache; ///< Vendor id, product id: is it a phone?
    std::atomic<int> m_scanCount{0};
    boost::shared_ptr<IKorvexDeviceEvent> m_sink;
    std::map<std::string, boost::shared_ptr<IKorvexDevice>> m_devices; ///< By unique id.
    CKorvexHttpServer m_server;
    std::atomic<bool> m_stop{false};
    boost::shared_ptr<INetAccessEvent> m_netService;

    /// Guards the handles of the sink and the network service. Never held across a call of the host.
    mutable std::mutex m_hostMutex;
    std::atomic<bool> m_serverStarted{false};
    ThreadGroup m_threads; ///< The USB scans.
    WorkQueue m_pairings{kMaxPendingPairings};
};
