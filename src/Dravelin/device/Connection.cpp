#include "CommandBytesStream.h"
#include "DravelinModule.h"
#include "HostCalls.h"
#include "SyncSocket.h"
#include "USBDevice.h"
#include "device/KorvexAndroidDevice.h"

namespace {

constexpr int kStartCommandTimeoutMs = 15000;

bool SendStartCommand(const std::string& ip, int port, CommandType command)
{
    CSyncSocket socket;
    socket.Init(ip, port, kStartCommandTimeoutMs, kStartCommandTimeoutMs);
    CommandBytesStream message(command);
    message.Encode(0);
    return socket.Send(message.get_ptr(), static_cast<int>(message.get_bytes_written())) > 0;
}

} // namespace

XErrorcode CKorvexAndroidDevice::ConnectToDevice(ProgressSink progress, std::string& text)
{
    m_disconnected = false;
    return Connect(progress, text);
}

bool CKorvexAndroidDevice::Reconnect()
{
    return !m_disconnected && Connect({}, "") == XErrorcode_Success;
}

XErrorcode CKorvexAndroidDevice::Connect(const ProgressSink& progress, const std::string& text)
{
    return Guarded([&] {
        Log("android device connecttodevice begin");
        m_saidGoodbye = false;
        if (m_connectMode == ConnectMode_Wifi)
            return ConnectOverWifi();
        const XErrorcode result = ConnectOverUsb(progress, text);
        Log("android device connecttodevice end");
        return result;
    });
}

XErrorcode CKorvexAndroidDevice::ConnectOverWifi()
{
    const std::string& ip = m_descriptor->m_ip;
    if (!SendStartCommand(ip, _AtlModuleAndroid.Companion().wifiServicePort, CommandType_StartMobileService)) {
        Log("send CommandType_StartMobileService fail");
        return XErrorcode_ServiceUnreachable;
    }
    if (!SendStartCommand(ip, m_httpPort, CommandType_QRCodeConnect)) {
        Log("send CommandType_QRCodeConnect fail");
        return XErrorcode_HttpUnreachable;
    }
    Log("android device connecttodevice end");
    return XErrorcode_Success;
}

XErrorcode CKorvexAndroidDevice::DisConnectDevice()
{
    return Guarded([&] {
        Log("DisConnectDevice begin");
        if (m_disconnected.exchange(true))
            return XErrorcode_Success;
        StopNotices();
        Log("DisConnectDevice CommandType_DisConnectFromLocal send");
        const XErrorcode result = SendAndForget(CommandType_DisConnectFromLocal, "");
        Log("DisConnectDevice wait autonotifythread");
        Log("DisConnectDevice wait heartthread");
        Log("DisConnectDevice exit");
        return result;
    });
}
