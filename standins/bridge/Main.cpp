#include "Loopback.h"
#include "Server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>

namespace {

UniqueFd g_listener;

std::string Variable(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

UniqueFd OpenOnStage(const char* file)
{
    return UniqueFd(open((StageFolder() + file).c_str(), O_RDWR | O_APPEND | O_CLOEXEC));
}

// Whoever reads the output of the process that started us must not have to wait for our end as well.
void LeaveStandardStreams()
{
    UniqueFd nothing(open("/dev/null", O_RDWR | O_CLOEXEC));
    dup2(nothing.Get(), STDIN_FILENO);
    dup2(nothing.Get(), STDOUT_FILENO);
    if (nothing.Get() <= STDERR_FILENO)
        nothing.Release();
    dup2(OpenOnStage(stage::kLog).Get(), STDERR_FILENO);
}

// The system releases the owner's lock however the owner ends.
void QuitWithOwner()
{
    flock(OpenOnStage(stage::kOwnerLock).Get(), LOCK_SH);
    Quit();
}

void AcceptClients()
{
    while (UniqueFd socket = loopback::Accept(g_listener.Get()))
        std::thread(ServeConnection, std::move(socket)).detach();
}

int RunServer()
{
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&ending, signal);
    pthread_sigmask(SIG_SETMASK, &ending, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGCHLD, SIG_DFL);
    LeaveStandardStreams();

    g_listener = loopback::Listen(loopback::kLocalhost, std::atoi(Variable(stage::kPortVariable, "5037").c_str()));
    const UniqueFd serverLock = OpenOnStage(stage::kServerLock);
    if (!g_listener || lockf(serverLock.Get(), F_LOCK, 0) != 0)
        return EXIT_FAILURE;

    std::thread(QuitWithOwner).detach();
    std::thread(AcceptClients).detach();
    int received = 0;
    sigwait(&ending, &received);
    Quit();
}

} // namespace

const std::string& StageFolder()
{
    static const std::string folder = Variable(stage::kFolderVariable, "");
    return folder;
}

void Quit()
{
    shutdown(g_listener.Get(), SHUT_RDWR);
    EndShells();
    _exit(EXIT_SUCCESS);
}

int main(int argc, char** argv)
try {
    const std::vector<std::string> words(argv, argv + argc);
    if (StageFolder().empty())
        throw std::runtime_error("this stand-in runs only on a stage that StandinBridge has set");
    if (words == std::vector<std::string>{"adb", "fork-server", "server"})
        return RunServer();
    return RunPhoneCommand(words);
} catch (const std::exception& failure) {
    std::fprintf(stderr, "Tavrosd: %s\n", failure.what());
    return EXIT_FAILURE;
}
