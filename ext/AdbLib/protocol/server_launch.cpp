#include "protocol/server_launch.h"

#include "UniqueFd.h"
#include "base/adb_utils.h"
#include "base/child_process.h"

#include <cstdio>

#include <fcntl.h>

int launch_server(const std::string&)
{
    // Nothing reads this pipe: it keeps what the server has to say off the host's standard error.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "pipe failed in launch_server, errno: %d\n", errno);
        return -1;
    }
    const UniqueFd read_end(ends[0]);
    const UniqueFd write_end(ends[1]);

    std::string folder;
    if (!getcwd(&folder))
        return -1;

    ChildCommand server;
    server.program = folder + "/Tavrosd";
    server.arguments = {"adb", "fork-server", "server"};
    server.stderr_fd = write_end.Get();
    server.exec_failure_prefix = "OOPS! execl returned -1, errno: ";
    std::printf("path:%s-----------------------------\n", server.program.c_str());
    return start_child(server) ? 0 : -1;
}
