#include "Desktop.h"

#include "CurlService.h"
#include "PhoneFiles.h"
#include "PhoneSamples.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

Desktop::Desktop(int mode)
    : companion(mode == 1 ? phone::kTransfer : phone::kManager), addin(std::make_unique<Addin>(BuiltAddinPath())),
      events(boost::make_shared<DeviceEvents>()), monitor(addin->CreateMonitor())
{
    EXPECT_EQ(monitor->Init(mode, folder.Path(), events), 0);
    EXPECT_EQ(monitor->RegisterSpecialNetAccess(boost::make_shared<CurlService>()), 0);
    Invoke(R"({"Msg":"GenerateQRCode","Width":300,"SavePath":")" + pairingCode + R"("})");
}

std::string Desktop::Invoke(std::string request) const
{
    std::string result;
    EXPECT_EQ(monitor->MonitorInvoke(request, result), 0) << request;
    return result;
}

std::unique_ptr<StandinPhone> Desktop::EmptyPhone(const std::string& name) const
{
    return std::make_unique<StandinPhone>(folder / name, phone::Identity{name, name}, companion);
}

std::unique_ptr<StandinPhone> Desktop::FullPhone(const std::string& name) const
{
    auto phone = EmptyPhone(name);
    phone::FillWithSamples(phone->Storage());
    return phone;
}

Device Desktop::Connect() const
{
    Device device = events->WaitFor(DeviceChange_Arrived);
    std::string text;
    EXPECT_EQ(device->ConnectToDevice({}, text), 0);
    return device;
}

Device Desktop::PairAndConnect(const StandinPhone& phone) const
{
    phone.Pair(pairingCode);
    return Connect();
}

Listing Messages(const Device& device)
{
    const auto list = boost::make_shared<ListKeeper>();
    std::string text;
    const XErrorcode result = device->GetSMS(list, {}, text);
    return {result, phone::Parse(list->Take())};
}

std::string NameOf(const Device& device)
{
    std::string name;
    device->GetDeviceName(name);
    return name;
}

std::vector<std::string> Column(const Json::Value& items, const char* key)
{
    std::vector<std::string> column;
    for (const Json::Value& item : items)
        column.push_back(item[key].asString());
    return column;
}

std::vector<std::string> Received(StandinPhone& phone, phone::Command command)
{
    std::vector<std::string> arguments;
    for (const phone::Request& request : phone.Controls().Received()) {
        if (request.command == command)
            arguments.push_back(request.data);
    }
    return arguments;
}

bool WaitUntilHolding(StandinPhone& phone, int requests)
{
    return WaitUntil([&] { return phone.Controls().Held() == requests; });
}
