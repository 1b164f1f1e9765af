#include "Loopback.h"
#include "Server.h"

#include <cstdlib>
#include <list>
#include <mutex>
#include <thread>

#include <sys/socket.h>

namespace {

void Pump(int from, int to)
{
    std::vector<char> piece(65536);
    ssize_t count = 0;
    while ((count = read(from, piece.data(), piece.size())) > 0) {
        if (!stage::WriteAll(to, std::string_view(piece.data(), count)))
            break;
    }
    shutdown(to, count == 0 ? SHUT_WR : SHUT_RDWR);
}

void Relay(UniqueFd caller, const std::string& address, int port)
{
    const UniqueFd callee = loopback::Connect(address, port);
    if (!callee)
        return;
    std::thread back(Pump, callee.Get(), caller.Get());
    Pump(caller.Get(), callee.Get());
    back.join();
}

/// The port of a "tcp:" target; -1 for any other kind.
int PortIn(std::string target)
{
    return Consume(target, "tcp:") ? std::atoi(target.c_str()) : -1;
}

/// Relays the connections to one port, for as long as it lives.
struct Forward {
    Forward(UniqueFd socket, std::string device, const std::string& targetAddress, std::string target)
        : listener(std::move(socket)), serial(std::move(device)),
          local("tcp:" + std::to_string(loopback::PortOf(listener.Get()))), remote(std::move(target)),
          acceptor([this, targetAddress] {
              while (UniqueFd caller = loopback::Accept(listener.Get()))
                  std::thread(Relay, std::move(caller), targetAddress, PortIn(remote)).detach();
          })
    {}

    ~Forward()
    {
        shutdown(listener.Get(), SHUT_RDWR);
        acceptor.join();
    }

    UniqueFd listener;
    std::string serial;
    std::string local;
    std::string remote;
    std::thread acceptor;
};

std::mutex g_mutex;

std::list<Forward>& ForwardsOf(Direction direction)
{
    static std::list<Forward> toDevice;
    static std::list<Forward> fromDevice;
    return direction == Direction::ToDevice ? toDevice : fromDevice;
}

bool Remove(const std::string& local, Direction direction)
{
    std::list<Forward>& forwards = ForwardsOf(direction);
    const std::size_t before = forwards.size();
    forwards.remove_if([&](const Forward& forward) { return forward.local == local; });
    return forwards.size() != before;
}

/// Gives the port if it was left to us to choose.
std::string Add(const BridgeDevice& device, std::string targets, Direction direction)
{
    const bool rebind = !Consume(targets, "norebind:");
    const std::size_t semicolon = targets.find(';');
    const std::string local = targets.substr(0, semicolon);
    if (rebind)
        Remove(local, direction);

    std::string from = loopback::kLocalhost;
    std::string to = device.address;
    if (direction == Direction::FromDevice)
        from.swap(to);
    UniqueFd listener = loopback::Listen(from, PortIn(local));
    if (!listener)
        throw Refusal("cannot bind to " + local);
    const Forward& added =
        ForwardsOf(direction).emplace_back(std::move(listener), device.serial, to, targets.substr(semicolon + 1));
    return PortIn(local) == 0 ? ArgumentOf(added.local) : "";
}

} // namespace

void ChangeForwards(Client& client, const BridgeDevice& device, const std::string& command, Direction direction)
{
    const std::lock_guard lock(g_mutex);
    client.SendOkay();
    std::string chosenPort;
    if (stage::StartsWith(command, "forward:"))
        chosenPort = Add(device, ArgumentOf(command), direction);
    else if (command == "killforward-all")
        ForwardsOf(direction).remove_if([&](const Forward& forward) { return forward.serial == device.serial; });
    else if (!Remove(ArgumentOf(command), direction))
        throw Refusal("no forward from " + ArgumentOf(command));
    client.SendOkay();
    if (!chosenPort.empty())
        client.SendText(chosenPort);
}

void ListForwards(Client& client, Direction direction)
{
    const std::lock_guard lock(g_mutex);
    std::string listing;
    for (const Forward& forward : ForwardsOf(direction))
        listing += forward.serial + ' ' + forward.local + ' ' + forward.remote + '\n';
    client.SendOkay();
    client.SendText(listing);
}
