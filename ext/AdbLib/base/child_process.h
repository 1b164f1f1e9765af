#pragma once

#include <string>
#include <vector>

struct ChildCommand {
    /// Looked for along PATH unless it holds a '/'.
    std::string program;

    /// From argument zero on.
    std::vector<std::string> arguments;

    /// The child's standard streams; the null device where -1. They stay the caller's to close.
    int stdin_fd = -1;
    int stdout_fd = -1;
    int stderr_fd = -1;

    /// If the program cannot be executed, the child writes this, the error number and a line feed to its standard
    /// error, and ends with status 255.
    std::string exec_failure_prefix;
};

/// Starts a program that lives on its own: nobody has to wait for it, and it leaves no zombie. It has no descriptors
/// but its standard streams, no blocked signals, and no ignored ones but SIGPIPE.
///
/// False, with errno set, if no process could be created. True does not say that the program could be executed.
bool start_child(const ChildCommand& command);
