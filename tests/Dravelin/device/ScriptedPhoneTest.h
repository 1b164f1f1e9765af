#pragma once

#include "DeviceTest.h"

#include <map>

/// Files by their path below a folder, with their content.
using Files = std::map<std::string, std::string>;

/// The host's error for a request that timed out. Unlike a lost connection it causes no reconnect.
constexpr int kTimedOut = 28;

/// A device whose phone answers from a table, and a folder for its files.
class ScriptedPhoneTest : public DeviceTest {
protected:
    ScriptedPhoneTest()
    {
        net->answer = [this](const Request& request) { return Scripted(request); };
    }

    /// The entry of `script` for "type data", else the one for the type alone, else an empty reply.
    Answer Scripted(const Request& request) const
    {
        const std::string type = std::to_string(request.type);
        auto found = script.find(type + " " + request.data);
        if (found == script.end())
            found = script.find(type);
        return found != script.end() ? found->second : Answer{};
    }

    Files Contents() const
    {
        Files files;
        for (const std::string& name : ListFiles(folder))
            files[name] = ReadFile(In(name));
        return files;
    }

    void Fill(const Files& files) const
    {
        for (const auto& [name, content] : files)
            WriteFile(In(name), content);
    }

    std::string In(const std::string& name) const { return folder + "/" + name; }

    std::map<std::string, Answer> script;
    const TempDir temp;
    std::string folder = temp / "folder"; ///< Not there until something is put into it.
    int cancel = 0;
};
