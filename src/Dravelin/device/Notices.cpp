#include "HostCalls.h"
#include "Pause.h"
#include "device/KorvexAndroidDevice.h"
#include "json/JsonText.h"

#include <boost/make_shared.hpp>
#include <boost/thread/thread_only.hpp>

#include <utility>

namespace {

constexpr int kMsgTypeGoodbye = 99;

constexpr int kHeartbeatSeconds = 5;
constexpr int kWifiHeartbeatTimeout = 10;

bool IsCallingThread(const boost::thread& thread)
{
    return thread.get_id() == boost::this_thread::get_id();
}

void StopAndAwait(boost::thread& thread)
{
    thread.interrupt();
    // A sink may register anew from within the removal report. That loop is ending anyway.
    if (IsCallingThread(thread)) {
        thread.detach();
        return;
    }
    const boost::this_thread::disable_interruption waitInAnyCase;
    thread.join();
}

} // namespace

XErrorcode CKorvexAndroidDevice::RegisterAutoNotifyEvent(boost::shared_ptr<IKorvexDeviceEvent> sink)
{
    return Guarded([&] {
        std::unique_lock lock(m_mutex);
        m_eventSink.swap(sink);
        // A loop, since another caller may start a thread while we wait for this one.
        while (const boost::shared_ptr<boost::thread> running = std::exchange(m_notifyThread, {})) {
            lock.unlock();
            StopAndAwait(*running);
            lock.lock();
        }
        m_notifyThread = boost::make_shared<boost::thread>([self = shared_from_this()] { self->AutoNotifySendMsg(); });
        return XErrorcode_Success;
    });
}

void CKorvexAndroidDevice::StopNotices()
{
    const std::lock_guard lock(m_mutex);
    if (m_notifyThread)
        m_notifyThread->interrupt();
}

void CKorvexAndroidDevice::AutoNotifySendMsg()
{
    // An interruption arrives as an exception, and so ends here too.
    RunGuarded([this] {
        Log("AutoNotifySendMsg begin");
        std::string id;
        GetIdentify(id);
        Log(id);
        do {
            Log("AutoNotifySendMsg begin interruption");
            boost::this_thread::interruption_point();
            Log("AutoNotifySendMsg after interruption");
        } while (AwaitNotice());
        Log("autoNotifyThread exit");
    });

    const std::lock_guard lock(m_mutex);
    if (m_notifyThread && IsCallingThread(*m_notifyThread)) {
        m_notifyThread->detach();
        m_notifyThread.reset();
    }
}

bool CKorvexAndroidDevice::AwaitNotice()
{
    // The host's code may use Boost.Thread too, and must not be interrupted by us.
    const boost::this_thread::disable_interruption inHostCode;

    std::string reply;
    const XErrorcode result = Post("/notify", "", reply, kNoTimeout);
    Json::Value notice;
    if (json::parse(reply, notice)) {
        if (json::asInt(json::member(notice, "MsgType")) == kMsgTypeGoodbye)
            m_saidGoodbye = true;
        Log(reply);
        if (m_saidGoodbye) {
            ReportRemoval();
            Log("autoNotifyThread PhoneDisConnect");
            return false;
        }
    }
    if (result != XErrorcode_Success)
        Log(reply);
    return result == XErrorcode_Success;
}

void CKorvexAndroidDevice::ReportRemoval()
{
    std::unique_lock lock(m_mutex);
    const boost::shared_ptr<IKorvexDeviceEvent> sink = m_eventSink;
    lock.unlock();
    if (sink)
        RunGuarded([&] { sink->OnDeviceChanged(shared_from_this(), DeviceChange_Removed); });
}

void CKorvexAndroidDevice::heartProc()
{
    RunGuarded([this] {
        const std::string argument = json::objectText({{"TimeOut", kHeartbeatSeconds}});
        const int timeout = m_connectMode == ConnectMode_Wifi ? kWifiHeartbeatTimeout : kHeartbeatSeconds;
        while (!m_saidGoodbye) {
            boost::this_thread::interruption_point();
            Pause(std::chrono::seconds(kHeartbeatSeconds));
            std::string reply;
            if (InterHttpPost(CommandType_Heartbeat, argument, reply, timeout) != XErrorcode_Success || reply.empty())
                break;
        }
    });
}
