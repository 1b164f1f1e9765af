#include "CurlService.h" // The host's own: an INetAccessEvent, here on libcurl,
#include "Sinks.h"       // and an IKorvexDeviceEvent, here a queue of arrivals.

#include <korvex/Korvex.h>

#include <boost/make_shared.hpp>

#include <iostream>

int main()
{
    IKorvexMonitorAddin* monitor = IKorvexMonitorAddin::CreateInstance(InstanceType_Android);
    const auto events = boost::make_shared<DeviceEvents>();
    monitor->Init(0, ".", events);
    monitor->RegisterSpecialNetAccess(boost::make_shared<CurlService>());

    std::string command = R"({"Msg":"GenerateQRCode","SavePath":"pairing.bmp","Width":400})", folder = "backup", text;
    XErrorcode result = monitor->MonitorInvoke(command, text);
    if (result == XErrorcode_Success) {
        std::cout << "Scan pairing.bmp with the phone." << std::endl;
        const auto phone = events->WaitFor(DeviceChange_Arrived);
        result = phone->ConnectToDevice({}, text);
        if (result == XErrorcode_Success)
            result = phone->Backup(folder, {}, nullptr, nullptr);
        phone->DisConnectDevice();
    }
    IKorvexMonitorAddin::DestroyInstance(monitor);
    return result != XErrorcode_Success;
}
