#include "Desktop.h"

Desktop::Desktop()
{
    Require(monitor->Init(0, ".", events) == XErrorcode_Success &&
                monitor->RegisterSpecialNetAccess(service) == XErrorcode_Success,
            "the monitor to start");
}

std::string Desktop::Invoke(std::string request) const
{
    std::string result;
    const XErrorcode outcome = monitor->MonitorInvoke(request, result);
    Require(outcome == XErrorcode_Success, request + " to succeed");
    return result;
}

phone::Desktop Desktop::Address() const
{
    Invoke(R"({"Msg":"GenerateQRCode","Width":300,"SavePath":"pairing.bmp"})");
    return phone::ScanPairingCode("pairing.bmp");
}

Device Desktop::PairAndConnect(const StandinPhone& phone) const
{
    phone::SendPairingNotice(Address(), phone.Address());
    Device device = events->queue.WaitFor(DeviceChange_Arrived);
    std::string userText;
    Require(device->ConnectToDevice({}, userText) == XErrorcode_Success, "the phone to connect");
    return device;
}
