#include "Desktop.h"

void RequireSuccess(XErrorcode result, const std::string& expectation)
{
    Require(result == XErrorcode_Success, expectation + ", not result " + std::to_string(result));
}

Desktop::Desktop()
{
    RequireSuccess(monitor->Init(0, ".", events), "the monitor to start");
    RequireSuccess(monitor->RegisterSpecialNetAccess(service), "the monitor to take the host's service");
}

std::string Desktop::Invoke(std::string request) const
{
    std::string result;
    const XErrorcode outcome = monitor->MonitorInvoke(request, result);
    RequireSuccess(outcome, request + " to succeed");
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
    RequireSuccess(device->ConnectToDevice({}, userText), "the phone to connect");
    return device;
}
