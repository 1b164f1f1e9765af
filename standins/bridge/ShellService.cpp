#include "Server.h"

#include <array>
#include <csignal>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

namespace {

enum PacketId : char {
    kStdin,
    kStdout,
    kStderr,
    kExit,
    kCloseStdin
};

constexpr std::size_t kPieceSize = 65536;
constexpr int kSignalStatusBase = 128;

std::mutex g_mutex;
std::set<pid_t> g_shells;

/// One /bin/sh, in a session of its own so that it can be ended with all that it has started.
class Shell {
public:
    /// On the terminal of that name if there is one, else on the three `streams`. Interactive without a `command`.
    Shell(const BridgeDevice& device, const std::string& command, std::array<int, 3> streams, const char* terminal)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, stage::DeviceRoot(StageFolder(), device.serial).c_str());
        for (int fd = 0; fd < 3; ++fd) {
            if (terminal)
                posix_spawn_file_actions_addopen(&actions, fd, terminal, O_RDWR, 0);
            else
                posix_spawn_file_actions_adddup2(&actions, streams[fd], fd);
        }
        const bool started = Spawn(device.serial, command, actions);
        posix_spawn_file_actions_destroy(&actions);
        if (!started)
            throw std::runtime_error("cannot start /bin/sh");
    }

    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    ~Shell()
    {
        Kill();
        const std::lock_guard lock(g_mutex);
        g_shells.erase(m_pid);
        waitpid(m_pid, nullptr, 0);
    }

    void Kill() const { kill(-m_pid, SIGKILL); }

    /// Gives the exit status. The process id stays ours, so that Kill() cannot hit a stranger.
    int Wait() const
    {
        siginfo_t end{};
        waitid(P_PID, m_pid, &end, WEXITED | WNOWAIT);
        return end.si_status + (end.si_code == CLD_EXITED ? 0 : kSignalStatusBase);
    }

private:
    bool Spawn(const std::string& serial, const std::string& command, const posix_spawn_file_actions_t& actions)
    {
        const std::string variables[] = {"PATH=" + StageFolder() + stage::kCommandFolder,
                                         stage::kFolderVariable + ('=' + StageFolder()),
                                         stage::kSerialVariable + ('=' + serial)};
        const char* const environment[] = {variables[0].c_str(), variables[1].c_str(), variables[2].c_str(), "PS1=$ ",
                                           nullptr};
        const char* const arguments[] = {"sh", command.empty() ? nullptr : "-c", command.c_str(), nullptr};

        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes, &all);

        const std::lock_guard lock(g_mutex);
        const bool started = posix_spawn(&m_pid, "/bin/sh", &actions, &attributes, const_cast<char**>(arguments),
                                         const_cast<char**>(environment)) == 0;
        posix_spawnattr_destroy(&attributes);
        if (started)
            g_shells.insert(m_pid);
        return started;
    }

    pid_t m_pid = 0;
};

/// Our ends of a shell's standard streams. A terminal has no `errors`.
struct Streams {
    UniqueFd input;
    UniqueFd output;
    UniqueFd errors;
};

void StartOnPipes(std::optional<Shell>& shell, Streams& ours, const BridgeDevice& device, const std::string& command)
{
    const auto connect = [](UniqueFd& reader, UniqueFd& writer) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot create a pipe");
        reader.Reset(ends[0]);
        writer.Reset(ends[1]);
    };
    Streams theirs;
    connect(theirs.input, ours.input);
    connect(ours.output, theirs.output);
    connect(ours.errors, theirs.errors);
    shell.emplace(device, command, std::array{theirs.input.Get(), theirs.output.Get(), theirs.errors.Get()}, nullptr);
}

void StartOnTerminal(std::optional<Shell>& shell, Streams& ours, const BridgeDevice& device, const std::string& command)
{
    ours.output.Reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    char name[64];
    if (unlockpt(ours.output.Get()) != 0 || ptsname_r(ours.output.Get(), name, sizeof name) != 0)
        throw std::runtime_error("cannot create a terminal");
    ours.input.Reset(fcntl(ours.output.Get(), F_DUPFD_CLOEXEC, 0));
    shell.emplace(device, command, std::array<int, 3>{}, name);
}

std::string Packet(PacketId id, const std::string& data)
{
    return static_cast<char>(id) + EncodeNumber(data.size()) + data;
}

std::string ReadPiece(int fd)
{
    std::string piece(kPieceSize, '\0');
    piece.resize(std::max<ssize_t>(read(fd, piece.data(), piece.size()), 0));
    return piece;
}

// These two return when the client has hung up.

void ForwardPackets(Client& client, UniqueFd input)
try {
    for (;;) {
        const std::string header = client.Read(5);
        const std::string data = client.Read(DecodeNumber(&header[1]));
        if (header[0] == kStdin)
            stage::WriteAll(input.Get(), data);
        else if (header[0] == kCloseStdin)
            input.Reset();
    }
} catch (const Hangup&) {
    // This is how a stream of packets ends.
}

void ForwardBytes(Client& client, UniqueFd input)
{
    for (std::string piece; !(piece = ReadPiece(client.Socket())).empty();)
        stage::WriteAll(input.Get(), piece);
}

/// Returns when the shell has closed its output.
void ForwardOutput(int socket, const Streams& streams, bool packets)
{
    pollfd sources[] = {{streams.output.Get(), POLLIN, 0}, {streams.errors.Get(), POLLIN, 0}};
    while ((sources[0].fd >= 0 || sources[1].fd >= 0) && poll(sources, 2, -1) > 0) {
        for (pollfd& source : sources) {
            if (source.revents == 0)
                continue;
            const std::string piece = ReadPiece(source.fd);
            const PacketId id = &source == sources ? kStdout : kStderr;
            if (piece.empty() || !stage::WriteAll(socket, packets ? Packet(id, piece) : piece))
                source.fd = -1;
        }
    }
}

bool Lists(const std::string& commaSeparated, const std::string& word)
{
    return (',' + commaSeparated + ',').find(',' + word + ',') != std::string::npos;
}

} // namespace

void ServeExec(Client& client, const BridgeDevice& device, const std::string& request)
{
    client.SendOkay();
    Shell(device, ArgumentOf(request), {client.Socket(), client.Socket(), client.Socket()}, nullptr).Wait();
}

void ServeShell(Client& client, const BridgeDevice& device, const std::string& request)
{
    const std::string options = request.substr(0, request.find(':'));
    const std::string command = ArgumentOf(request);
    const bool packets = Lists(options, "v2");
    const bool terminal = Lists(options, "pty") || (command.empty() && !Lists(options, "raw"));
    if (options != "shell" && !Lists(device.features, "shell_v2"))
        throw Refusal("unknown device service");
    if (!packets && !terminal)
        return ServeExec(client, device, request);

    std::optional<Shell> shell;
    Streams streams;
    (terminal ? StartOnTerminal : StartOnPipes)(shell, streams, device, command);
    client.SendOkay();
    const auto forwarder = std::async(std::launch::async, [&] {
        (packets ? ForwardPackets : ForwardBytes)(client, std::move(streams.input));
        shell->Kill();
    });
    ForwardOutput(client.Socket(), streams, packets);
    const std::string status(1, static_cast<char>(shell->Wait()));
    if (packets)
        stage::WriteAll(client.Socket(), Packet(kExit, status));
    shutdown(client.Socket(), SHUT_WR);
}

void EndShells()
{
    g_mutex.lock();
    for (const pid_t shell : g_shells)
        kill(-shell, SIGKILL);
}
