#include "Server.h"

#include <cstdio>

namespace {

constexpr std::size_t kEndMarkerSize = 1024;
constexpr char kSideloaded[] = "/sideloaded";

struct TextService {
    const char* prefix;
    const char* unscripted;
};

constexpr TextService kTextServices[] = {
    {"root:", "restarting as root\n"},
    {"unroot:", "restarting as non-root\n"},
    {"remount:", "remounted\n"},
    {"usb:", "restarting in USB mode\n"},
    {"tcpip:", "restarting in TCP mode\n"},
    {"enable-verity:", "verity enabled\n"},
    {"disable-verity:", "verity disabled\n"},
    {"reboot:", ""},
    {"backup:", ""},
    {"jdwp", ""},
    {"track-jdwp", ""},
    {"reconnect", ""},
};

void SendAnswer(Client& client, const BridgeDevice& device, const std::string& request, const char* unscripted)
{
    client.Send(stage::TakeAnswer(StageFolder(), device.serial, request).value_or(BridgeAnswer{unscripted}).out);
}

void Store(const BridgeDevice& device, const char* path, const std::string& content)
{
    stage::WriteAll(stage::CreateFile(stage::DeviceRoot(StageFolder(), device.serial), path).Get(), content);
}

void Restore(Client& client, const BridgeDevice& device, const std::string& request)
{
    client.SendOkay();
    std::string archive;
    for (std::size_t zeros = 0; zeros < kEndMarkerSize;) {
        archive += client.Read(kEndMarkerSize - zeros);
        zeros = archive.size() - (archive.find_last_not_of('\0') + 1);
    }
    archive.resize(archive.size() - kEndMarkerSize);
    Store(device, "/restored", archive);
    SendAnswer(client, device, request, "");
}

void SideloadByBlocks(Client& client, const BridgeDevice& device, const std::string& request)
{
    const std::size_t size = std::stoul(ArgumentOf(request));
    const std::size_t blockSize = std::stoul(ArgumentOf(ArgumentOf(request)));
    client.SendOkay();
    std::string package;
    for (unsigned block = 0; package.size() < size; ++block) {
        char number[16];
        std::snprintf(number, sizeof number, "%08u", block);
        client.Send(number);
        package += client.Read(std::min(blockSize, size - package.size()));
    }
    Store(device, kSideloaded, package);
    client.Send("DONEDONE");
}

void SideloadWhole(Client& client, const BridgeDevice& device, const std::string& request)
{
    client.SendOkay();
    Store(device, kSideloaded, client.Read(std::stoul(ArgumentOf(request))));
    client.SendOkay();
}

void Reverse(Client& client, const BridgeDevice& device, const std::string& request)
{
    if (ArgumentOf(request) == "list-forward")
        ListForwards(client, Direction::FromDevice);
    else
        ChangeForwards(client, device, ArgumentOf(request), Direction::FromDevice);
}

void Reconnect(Client& client, const BridgeDevice& device, const std::string&)
{
    client.SendOkay();
    client.SendText("reconnecting " + device.serial);
}

struct Service {
    const char* prefix;
    void (*serve)(Client&, const BridgeDevice&, const std::string& request);
};

constexpr Service kServices[] = {
    {"shell:", ServeShell},       {"shell,", ServeShell}, {"exec:", ServeExec},
    {"sync:", ServeSync},         {"restore:", Restore},  {"sideload-host:", SideloadByBlocks},
    {"sideload:", SideloadWhole}, {"reverse:", Reverse},  {"host:reconnect", Reconnect},
};

} // namespace

void ServeDevice(Client& client, const BridgeDevice& device, const std::string& request)
{
    for (const Service& service : kServices) {
        if (stage::StartsWith(request, service.prefix))
            return service.serve(client, device, request);
    }
    for (const TextService& service : kTextServices) {
        if (stage::StartsWith(request, service.prefix)) {
            client.SendOkay();
            return SendAnswer(client, device, request, service.unscripted);
        }
    }
    throw Refusal("unknown device service");
}
