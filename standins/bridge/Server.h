#pragma once

#include "Client.h"
#include "Stage.h"

#include <string>
#include <vector>

// Each connection is served on a thread of its own, which lasts until the client hangs up or the process ends.

/// The stage's folder, as the environment names it.
const std::string& StageFolder();

/// Ends the server and its shells.
[[noreturn]] void Quit();

/// Serves one connection, from its first request to its end.
void ServeConnection(UniqueFd socket);

/// Reads a request and records it. Throws Refusal where one is scripted.
std::string NextRequest(Client& client);

// Each of these answers `request`, its status included.
void ServeDevice(Client& client, const BridgeDevice& device, const std::string& request);
void ServeShell(Client& client, const BridgeDevice& device, const std::string& request);
void ServeExec(Client& client, const BridgeDevice& device, const std::string& request);
void ServeSync(Client& client, const BridgeDevice& device, const std::string& request);

enum class Direction {
    ToDevice,
    FromDevice
};

/// Answers "forward:", "killforward:" and "killforward-all".
void ChangeForwards(Client& client, const BridgeDevice& device, const std::string& command, Direction direction);
void ListForwards(Client& client, Direction direction);

/// Kills every shell, and keeps further ones from starting.
void EndShells();

/// The whole life of a stand-in command, which is this executable under another name. Gives the exit status.
int RunPhoneCommand(const std::vector<std::string>& words);

/// Removes `prefix` from `text` if it is there.
inline bool Consume(std::string& text, std::string_view prefix)
{
    const bool found = stage::StartsWith(text, prefix);
    if (found)
        text.erase(0, prefix.size());
    return found;
}

/// What follows the first colon of a request.
inline std::string ArgumentOf(const std::string& request)
{
    return request.substr(request.find(':') + 1);
}
