#include "device/KorvexAndroidDevice.h"

#include "DravelinModule.h"
#include "Guarded.h"
#include "USBDevice.h"

void CKorvexAndroidDevice::SetUsbDevice(const boost::shared_ptr<USBDevice>& descriptor)
{
    const bool wifi = !descriptor->m_ip.empty();
    const CompanionSettings companion = _AtlModuleAndroid.Companion();
    m_descriptor = descriptor;
    m_saidGoodbye = false;
    m_disconnected = false;
    m_connectMode = wifi ? ConnectMode_Wifi : ConnectMode_Usb;
    m_httpPort = wifi ? companion.httpPort : kNoPort;
    m_secondPort = wifi ? companion.secondPort : kNoPort;
}

void CKorvexAndroidDevice::SetNetAccessEvent(boost::shared_ptr<INetAccessEvent> service)
{
    // Swapped, so that the host's old service is destroyed after the lock has been released.
    const std::lock_guard lock(m_mutex);
    m_netService.swap(service);
}

void CKorvexAndroidDevice::GetIdentify(std::string& id)
{
    GetDeviceIdentify(id);
}

void CKorvexAndroidDevice::GetConnectMode(Korvex_ConnectMode& mode)
{
    mode = m_connectMode;
}

void CKorvexAndroidDevice::GetPlatform(Korvex_DevicePlatform& platform)
{
    platform = DevicePlatform_Android;
}

XErrorcode CKorvexAndroidDevice::GetDeviceIdentify(std::string& id)
{
    return Guarded([&] {
        id = m_descriptor->GetUniqueDeviceID();
        return XErrorcode_Success;
    });
}

std::string CKorvexAndroidDevice::AdbSerial() const
{
    const std::lock_guard lock(m_mutex);
    return m_descriptor->m_adbSerial;
}
