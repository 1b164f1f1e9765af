#include "Server.h"

#include <algorithm>
#include <cstdlib>

#include <fcntl.h>

namespace {

// A PNG image of one grey pixel.
constexpr char kScreenshot[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
    "\x08\x00\x00\x00\x00\x3a\x7e\x9b\x55\x00\x00\x00\x0a\x49\x44\x41\x54\x78\x9c\x63\x68\x00\x00\x00"
    "\x82\x00\x81\x77\xcd\x72\xb6\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

/// One run of a stand-in command.
struct Run {
    std::vector<std::string> words;
    std::string root;
    std::optional<BridgeAnswer> scripted;
    std::string input{};

    bool Has(const char* word) const { return std::find(words.begin(), words.end(), word) != words.end(); }
};

BridgeAnswer ManagePackages(Run& run)
{
    const auto sizeOption = std::find(run.words.begin(), run.words.end() - 1, "-S");
    if (run.Has("install-create"))
        return {"Success: created install session [1234]\n"};
    if (run.Has("path"))
        return {"", "", EXIT_FAILURE};
    if (sizeOption != run.words.end() - 1) {
        run.input = stage::ReadUpTo(STDIN_FILENO, std::stoul(sizeOption[1]));
    } else if (run.Has("install")) {
        for (auto word = run.words.rbegin(); word != run.words.rend(); ++word) {
            const std::string local = stage::Resolve(run.root, *word, stage::LastLink::Follow);
            if (const UniqueFd package{open(local.c_str(), O_RDONLY | O_CLOEXEC)}) {
                run.input = stage::ReadUpTo(package.Get());
                return {"Success\n"};
            }
        }
        return {"Failure [can't find the package file]\n", "", EXIT_FAILURE};
    }
    return {"Success\n"};
}

BridgeAnswer StartActivity(Run& run)
{
    return {"Starting: " + run.words.back() + '\n'};
}

BridgeAnswer CaptureScreen(Run& run)
{
    BridgeAnswer answer = std::exchange(run.scripted, std::nullopt)
                              .value_or(BridgeAnswer{std::string(kScreenshot, sizeof kScreenshot - 1)});
    const std::string& path = run.words.back();
    if (answer.status != 0 || run.words.size() == 1 || path == "-p")
        return answer;
    if (!stage::WriteAll(stage::CreateFile(run.root, path).Get(), answer.out))
        return {"", "screencap: cannot write " + path + '\n', EXIT_FAILURE};
    return {};
}

BridgeAnswer RemoveFiles(Run& run)
{
    BridgeAnswer answer;
    for (auto word = run.words.begin() + 1; word != run.words.end(); ++word) {
        if (stage::StartsWith(*word, "-"))
            continue;
        if (unlink(stage::Resolve(run.root, *word, stage::LastLink::Keep).c_str()) != 0 && !run.Has("-f"))
            answer = {"", answer.err + "rm: cannot remove " + *word + '\n', EXIT_FAILURE};
    }
    return answer;
}

BridgeAnswer NoteLogTags(Run& run)
{
    if (const char* tags = std::getenv("ANDROID_LOG_TAGS"))
        run.input = tags;
    return {};
}

// The commands that are not here say nothing unless scripted.
constexpr std::pair<const char*, BridgeAnswer (*)(Run&)> kActions[] = {
    {"pm", ManagePackages},       {"cmd", ManagePackages}, {"am", StartActivity},
    {"screencap", CaptureScreen}, {"rm", RemoveFiles},     {"logcat", NoteLogTags},
};

} // namespace

int RunPhoneCommand(const std::vector<std::string>& words)
{
    const char* serial = std::getenv(stage::kSerialVariable);
    if (!serial)
        throw std::runtime_error("the server's arguments are: adb fork-server server");
    std::string line = words.at(0);
    for (auto word = words.begin() + 1; word != words.end(); ++word)
        line += ' ' + *word;

    Run run{words, stage::DeviceRoot(StageFolder(), serial), stage::TakeAnswer(StageFolder(), serial, line)};
    BridgeAnswer answer;
    for (const auto& [name, action] : kActions) {
        if (words[0] == name)
            answer = action(run);
    }
    answer = run.scripted.value_or(answer);

    stage::Row record = {serial, run.input};
    record.insert(record.end(), words.begin(), words.end());
    stage::AppendRow(StageFolder() + stage::kCommands, record);
    stage::WriteAll(STDOUT_FILENO, answer.out);
    stage::WriteAll(STDERR_FILENO, answer.err);
    return answer.status;
}
