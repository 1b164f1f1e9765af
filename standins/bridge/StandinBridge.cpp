#include "StandinBridge.h"

#include "Loopback.h"
#include "Stage.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::seconds kPatience(60);

bool Await(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

UniqueFd OpenFile(const std::string& path, int flags = 0)
{
    return UniqueFd(open(path.c_str(), O_RDWR | O_CLOEXEC | flags, S_IRUSR | S_IWUSR));
}

template <class Predicate>
void EraseRows(stage::Table& table, Predicate matches)
{
    table.erase(std::remove_if(table.begin(), table.end(), matches), table.end());
}

} // namespace

struct StandinBridge::State {
    std::string folder;
    UniqueFd ownerLock;
    UniqueFd reservedPort = loopback::Bind(loopback::kLocalhost, 0);
    pid_t child = 0;
    std::map<std::string, std::optional<std::string>> earlierEnvironment;

    ~State()
    {
        for (const auto& [name, value] : earlierEnvironment)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void LayOutFolder()
    {
        std::string pattern = fs::canonical(fs::temp_directory_path()) / "korvex-bridge-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create " + pattern);
        folder = pattern;
        for (const char* file : stage::kFiles)
            OpenFile(folder + file, O_CREAT);
        const fs::path commands = folder + stage::kCommandFolder;
        fs::create_directory(commands);
        for (const char* name : stage::kCommandNames)
            fs::create_symlink(TAVROSD_PATH, commands / name);
        ownerLock = OpenFile(folder + stage::kOwnerLock);
    }

    void RemoveVariable(const char* name)
    {
        const char* value = std::getenv(name);
        earlierEnvironment[name] = value ? std::optional<std::string>(value) : std::nullopt;
        unsetenv(name);
    }

    void SetVariable(const char* name, const std::string& value)
    {
        RemoveVariable(name);
        setenv(name, value.c_str(), 1);
    }
};

StandinBridge::StandinBridge() : m_state(std::make_unique<State>())
{
    m_state->LayOutFolder();
    if (!m_state->reservedPort || flock(m_state->ownerLock.Get(), LOCK_EX) != 0)
        throw std::runtime_error("cannot set the stage for the stand-in server");
    for (const char* name : {"ADB_SERVER_SOCKET", "ANDROID_ADB_SERVER_ADDRESS", "ANDROID_SERIAL"})
        m_state->RemoveVariable(name);
    m_state->SetVariable(stage::kFolderVariable, m_state->folder);
    m_state->SetVariable(stage::kPortVariable, std::to_string(Port()));
}

StandinBridge::~StandinBridge()
{
    Stop();
}

int StandinBridge::Port() const
{
    return loopback::PortOf(m_state->reservedPort.Get());
}

void StandinBridge::InstallInto(const std::string& folder) const
{
    fs::create_symlink(TAVROSD_PATH, folder + "/Tavrosd");
}

void StandinBridge::Start()
{
    Stop();
    const std::string folder = stage::kFolderVariable + ('=' + m_state->folder);
    const std::string port = stage::kPortVariable + ('=' + std::to_string(Port()));
    const char* const environment[] = {folder.c_str(), port.c_str(), nullptr};
    const char* const arguments[] = {"adb", "fork-server", "server", nullptr};
    if (posix_spawn(&m_state->child, TAVROSD_PATH, nullptr, nullptr, const_cast<char**>(arguments),
                    const_cast<char**>(environment)) != 0 ||
        !Await([&] { return ServerPid() != 0; }))
        throw std::runtime_error("the stand-in server does not start: " + Complaints());
}

void StandinBridge::Stop()
{
    if (const pid_t server = ServerPid()) {
        kill(server, SIGTERM);
        if (!Await([&] { return ServerPid() != server; }))
            kill(server, SIGKILL);
    }
    if (const pid_t child = std::exchange(m_state->child, 0); child != 0 && waitpid(child, nullptr, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

pid_t StandinBridge::ServerPid() const
{
    // Unlike a number in a file, a lock cannot name a process that has ended.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    const bool known = fcntl(OpenFile(m_state->folder + stage::kServerLock).Get(), F_GETLK, &lock) == 0;
    return known && lock.l_type != F_UNLCK ? lock.l_pid : 0;
}

std::string StandinBridge::Complaints() const
{
    return stage::ReadUpTo(OpenFile(m_state->folder + stage::kLog).Get());
}

void StandinBridge::AddDevice(const BridgeDevice& device)
{
    for (const char* folder : {"/data/local/tmp", "/sdcard"})
        fs::create_directories(DevicePath(device.serial, folder));
    stage::UpdateTable(m_state->folder + stage::kDevices, [&](stage::Table& table) {
        const auto known = std::find_if(table.begin(), table.end(), [&](auto& row) { return row[0] == device.serial; });
        (known != table.end() ? *known : table.emplace_back()) = stage::ToRow(device);
    });
}

void StandinBridge::RemoveDevice(const std::string& serial)
{
    stage::UpdateTable(m_state->folder + stage::kDevices,
                       [&](stage::Table& table) { EraseRows(table, [&](auto& row) { return row[0] == serial; }); });
}

std::string StandinBridge::DevicePath(const std::string& serial, const std::string& path) const
{
    return stage::DeviceRoot(m_state->folder, serial) + (stage::StartsWith(path, "/") ? "" : "/") + path;
}

void StandinBridge::Script(const std::string& serial, const std::string& prefix, const BridgeAnswer& answer)
{
    ScriptInTurn(serial, prefix, {answer});
}

void StandinBridge::ScriptInTurn(const std::string& serial, const std::string& prefix,
                                 const std::vector<BridgeAnswer>& answers)
{
    stage::UpdateTable(m_state->folder + stage::kAnswers, [&](stage::Table& table) {
        EraseRows(table, [&](auto& row) { return row[0] == serial && row[1] == prefix; });
        for (const BridgeAnswer& answer : answers)
            table.push_back({serial, prefix, answer.out, answer.err, std::to_string(answer.status)});
    });
}

void StandinBridge::Refuse(const std::string& prefix, const std::string& reason, int times)
{
    stage::AppendRow(m_state->folder + stage::kRefusals, {prefix, reason, std::to_string(times)});
}

std::vector<std::string> StandinBridge::Requests() const
{
    std::vector<std::string> requests;
    for (const stage::Row& row : stage::ReadTable(m_state->folder + stage::kRequests))
        requests.push_back(row[0]);
    return requests;
}

std::vector<BridgeCommand> StandinBridge::Commands() const
{
    std::vector<BridgeCommand> commands;
    for (const stage::Row& row : stage::ReadTable(m_state->folder + stage::kCommands))
        commands.push_back({row[0], {row.begin() + 2, row.end()}, row[1]});
    return commands;
}

std::vector<std::string> StandinBridge::SyncRequests() const
{
    std::vector<std::string> requests;
    for (const stage::Row& row : stage::ReadTable(m_state->folder + stage::kSync))
        requests.push_back(row[0] + ' ' + row[1]);
    return requests;
}

void StandinBridge::ClearRecords()
{
    for (const char* records : {stage::kRequests, stage::kCommands, stage::kSync})
        stage::UpdateTable(m_state->folder + records, [](stage::Table& table) { table.clear(); });
}
