#include "base/child_process.h"

#include "base/string_utils.h"
#include "base/sysdeps.h"

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <iterator>

#include <fcntl.h>
#include <paths.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kStandardStreams = 3;
constexpr int kExecFailedStatus = 255;

std::vector<std::string> candidate_paths(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return {program};

    const char* search_path = std::getenv("PATH");
    std::vector<std::string> paths = bridge::base::Split(search_path ? search_path : _PATH_DEFPATH, ":");
    for (std::string& path : paths)
        path.append(path.empty() ? "./" : "/").append(program);
    return paths;
}

std::vector<char*> argument_vector(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Keeps the host's signal handlers from running in a child that has not yet dropped them.
class SignalsBlocked {
public:
    SignalsBlocked()
    {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &m_previous);
    }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;
    ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

private:
    sigset_t m_previous;
};

// The four functions below run between fork and exec, where another thread's lock may be held for ever. They make
// async-signal-safe calls only, and allocate nothing. Children end by _Exit, since ThreadSanitizer's _exit would print
// the host's buffered output a second time.

void reset_signals()
{
    struct sigaction action = {};
    for (int number = 1; number < NSIG; ++number) {
        action.sa_handler = number == SIGPIPE ? SIG_IGN : SIG_DFL;
        sigaction(number, &action, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

bool arrange_descriptors(const ChildCommand& command)
{
    // By way of higher numbers, since a source may itself be one of the three.
    int sources[kStandardStreams] = {command.stdin_fd, command.stdout_fd, command.stderr_fd};
    for (int& source : sources)
        source =
            fcntl(source >= 0 ? source : open(_PATH_DEVNULL, O_RDWR | O_CLOEXEC), F_DUPFD_CLOEXEC, kStandardStreams);
    for (int stream = 0; stream < kStandardStreams; ++stream)
        if (dup2(sources[stream], stream) != stream)
            return false;
    closefrom(kStandardStreams);
    return true;
}

void report_exec_failure(const std::string& prefix, int reason)
{
    char number[16];
    char* end = std::to_chars(number, std::end(number) - 1, reason).ptr;
    *end++ = '\n';
    adb_write(STDERR_FILENO, prefix.data(), prefix.size());
    adb_write(STDERR_FILENO, number, end - number);
}

[[noreturn]] void become_program(const ChildCommand& command, const std::vector<std::string>& paths, char* const* argv)
{
    reset_signals();
    if (arrange_descriptors(command)) {
        for (const std::string& path : paths)
            execv(path.c_str(), argv);
        report_exec_failure(command.exec_failure_prefix, errno);
    }
    std::_Exit(kExecFailedStatus);
}

// The program's parent is a go-between that ends at once, with 0 or an error number, and so leaves it to init.
pid_t start_go_between(const ChildCommand& command)
{
    const std::vector<std::string> paths = candidate_paths(command.program);
    const std::vector<char*> argv = argument_vector(command.arguments);

    const SignalsBlocked blocked;
    const pid_t go_between = fork();
    if (go_between != 0)
        return go_between;

    const pid_t program = _Fork();
    if (program == 0)
        become_program(command, paths, argv.data());
    std::_Exit(program < 0 ? errno : 0);
}

} // namespace

bool start_child(const ChildCommand& command)
{
    const pid_t go_between = start_go_between(command);
    if (go_between < 0)
        return false;

    // The status stays 0 if the host collects every child itself.
    int status = 0;
    TEMP_FAILURE_RETRY(waitpid(go_between, &status, 0));
    errno = WIFEXITED(status) ? WEXITSTATUS(status) : ECHILD;
    return status == 0;
}
