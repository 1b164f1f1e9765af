#include "Server.h"

#include <cstdio>

namespace {

constexpr char kVersionProbe[] = "host:version";

/// Which devices a request is about.
struct Selector {
    std::optional<std::string> serial{};
    std::optional<bool> usb{};
};

Selector SelectKind(const std::string& kind)
{
    return kind == "any" ? Selector{} : Selector{std::nullopt, kind == "usb"};
}

std::vector<BridgeDevice> Matching(const Selector& selector)
{
    std::vector<BridgeDevice> matching;
    for (const BridgeDevice& device : stage::ReadDevices(StageFolder())) {
        if (selector.serial.value_or(device.serial) == device.serial && selector.usb.value_or(device.usb) == device.usb)
            matching.push_back(device);
    }
    return matching;
}

BridgeDevice TheOnly(const Selector& selector)
{
    const std::vector<BridgeDevice> matching = Matching(selector);
    if (matching.size() != 1)
        throw Refusal(matching.empty() ? "device not found" : "more than one device");
    return matching.front();
}

BridgeDevice TheOnlyReachable(const Selector& selector)
{
    BridgeDevice device = TheOnly(selector);
    if (device.state == "offline" || device.state == "unauthorized")
        throw Refusal("device " + device.state);
    return device;
}

/// Takes the part that addresses devices off the front of `request`.
Selector ConsumeSelector(std::string& request)
{
    if (Consume(request, "host-serial:")) {
        // The serial of a device on the network holds a colon itself.
        std::string serial = request.substr(0, request.find(':'));
        for (const BridgeDevice& device : Matching({})) {
            if (stage::StartsWith(request, device.serial + ':') && device.serial.size() > serial.size())
                serial = device.serial;
        }
        Consume(request, serial + ':');
        return {serial};
    }
    if (Consume(request, "host-usb:"))
        return SelectKind("usb");
    if (Consume(request, "host-local:"))
        return SelectKind("local");
    if (Consume(request, "host:"))
        return {};
    throw Refusal("no device was selected");
}

std::string DevicePathOf(const BridgeDevice& device)
{
    return device.usb ? "usb:1-1" : "unknown";
}

std::string Listing(bool detailed)
{
    std::string listing;
    for (const BridgeDevice& device : Matching({}))
        listing += device.serial + '\t' + device.state + (detailed ? ' ' + DevicePathOf(device) : "") + '\n';
    return listing;
}

std::string Connect(const std::string& target)
{
    if (Matching({target}).empty())
        return "unable to connect to " + target;
    return "connected to " + target;
}

/// The reply to a request that is answered by one text.
std::string Query(std::string command, const Selector& selector)
{
    if (command == "version")
        return "0025";
    if (command == "devices" || command == "devices-l")
        return Listing(command == "devices-l");
    if (Consume(command, "KorvexAdb"))
        return kStandinBridgeIdentity;
    if (Consume(command, "connect:"))
        return Connect(command);
    if (Consume(command, "disconnect:"))
        return "disconnected " + (command.empty() ? "everything" : command);
    if (command == "reconnect-offline")
        return "reconnecting";
    if (command == "features")
        return TheOnlyReachable(selector).features;
    if (command == "get-state")
        return TheOnly(selector).state;
    if (command == "get-serialno")
        return TheOnly(selector).serial;
    if (command == "get-devpath")
        return DevicePathOf(TheOnly(selector));
    throw Refusal("unknown host service");
}

void WaitFor(Client& client, const std::string& kindAndState, Selector selector)
{
    const std::size_t dash = kindAndState.find('-');
    const std::string state = kindAndState.substr(dash + 1);
    selector.usb = SelectKind(kindAndState.substr(0, dash)).usb;
    client.SendOkay();
    for (;; client.Pause()) {
        for (const BridgeDevice& device : Matching(selector)) {
            if (state == "any" || state == device.state)
                return client.SendOkay();
        }
    }
}

/// Sends the list at each change. Ends with the last device, since the client has no way to end it.
void TrackDevices(Client& client)
{
    client.SendOkay();
    for (std::optional<std::string> sent; sent != ""; client.Pause()) {
        if (std::string listing = Listing(false); listing != sent) {
            client.SendText(listing);
            sent = std::move(listing);
        }
    }
}

void SwitchTo(Client& client, const Selector& selector)
{
    const BridgeDevice device = TheOnlyReachable(selector);
    client.SendOkay();
    ServeDevice(client, device, NextRequest(client));
}

void ServeHost(Client& client, std::string request)
{
    const Selector selector = ConsumeSelector(request);
    if (Consume(request, "transport:"))
        return SwitchTo(client, {request});
    if (Consume(request, "transport-"))
        return SwitchTo(client, SelectKind(request));
    if (Consume(request, "wait-for-"))
        return WaitFor(client, request, selector);
    if (request == "track-devices")
        return TrackDevices(client);
    if (request == "list-forward")
        return ListForwards(client, Direction::ToDevice);
    if (stage::StartsWith(request, "forward:") || stage::StartsWith(request, "killforward"))
        return ChangeForwards(client, TheOnlyReachable(selector), request, Direction::ToDevice);
    if (request == "kill") {
        client.SendOkay();
        Quit();
    }
    const std::string reply = Query(request, selector);
    client.SendOkay();
    client.SendText(reply);
}

void RefuseIfScripted(const std::string& request)
{
    std::optional<std::string> reason;
    stage::UpdateTable(StageFolder() + stage::kRefusals, [&](stage::Table& table) {
        for (stage::Row& row : table) {
            const int times = std::stoi(row[2]);
            if (!reason && times > 0 && stage::StartsWith(request, row[0])) {
                reason = row[1];
                row[2] = std::to_string(times - 1);
            }
        }
    });
    if (reason)
        throw Refusal(*reason);
}

} // namespace

std::string NextRequest(Client& client)
{
    std::string request = client.ReadRequest();
    if (request != kVersionProbe)
        stage::AppendRow(StageFolder() + stage::kRequests, {request});
    RefuseIfScripted(request);
    return request;
}

void ServeConnection(UniqueFd socket)
try {
    Client client(std::move(socket));
    try {
        ServeHost(client, NextRequest(client));
    } catch (const Refusal& refusal) {
        client.Send("FAIL");
        client.SendText(refusal.what());
    }
} catch (const Hangup&) {
    // A client may leave whenever it likes.
} catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
}
