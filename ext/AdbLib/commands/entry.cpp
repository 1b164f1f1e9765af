#include "AdbLib.h"
#include "Guarded.h"
#include "commands/commandline.h"
#include "commands/persistent_shell.h"

void ExecuteADBCommand(const std::string& commandLine, std::string& output)
{
    RunGuarded([&] {
        const Words words = split_commandline(commandLine).value_or(Words());
        if (words.size() <= kMaxWords)
            adb_commandline(words, output);
    });
}

void ExecuteADBCommandNew(int* shellFd, const std::string& commandLine, std::string& output)
{
    RunGuarded([&] {
        const Words words = split_typed_line(commandLine);
        if (shellFd && words.size() <= kMaxWords)
            adb_commandlinenew(shellFd, words, output);
    });
}
