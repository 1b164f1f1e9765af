#include "commands/bugreport.h"

#include "base/adb_utils.h"
#include "base/string_utils.h"
#include "base/stringprintf.h"
#include "commands/help.h"
#include "commands/shell.h"
#include "commands/status.h"
#include "sync/file_sync_client.h"

#include <functional>
#include <optional>

using bridge::base::ParseInt;
using bridge::base::StartsWith;
using bridge::base::Trim;

namespace {

constexpr char BUGZ_BEGIN_PREFIX[] = "BEGIN:";
constexpr char BUGZ_PROGRESS_PREFIX[] = "PROGRESS:";
constexpr char BUGZ_PROGRESS_SEPARATOR[] = "/";
constexpr char BUGZ_OK_PREFIX[] = "OK:";
constexpr char BUGZ_FAIL_PREFIX[] = "FAIL:";

constexpr char kDefaultArchiveName[] = "bugreport.zip";
constexpr char kVersionWithoutProgress[] = "1.0";

/// What follows the last `marker`, which is there.
std::string after_last(const std::string& text, std::string_view marker)
{
    return text.substr(text.rfind(marker) + marker.size());
}

/// The device may name the archive, but not lead out of the folder or onto it.
std::string local_name_for(const std::string& device_path)
{
    const std::string name = adb_basename(device_path);
    return name == "." || name == ".." || name == "/" ? kDefaultArchiveName : name;
}

std::string with_zip_suffix(const std::string& name)
{
    if (name.empty())
        return kDefaultArchiveName;
    return bridge::base::EndsWithIgnoreCase(name, ".zip") ? name : name + ".zip";
}

/// Follows the lines of "bugreportz", and fetches the archive when they end.
class BugreportStandardStreamsCallback final : public StandardStreamsCallbackInterface {
public:
    /// With a `directory`, the device's name for the archive replaces `file`.
    BugreportStandardStreamsCallback(std::string directory, std::string file, bool show_progress, Bugreport* report)
        : m_report(report), m_directory(std::move(directory)), m_file(std::move(file)), m_show_progress(show_progress)
    {
        SetLineMessage("generating");
    }

    void OnStdout(const char* buffer, int length) override
    {
        for (const char c : std::string_view(buffer, length)) {
            if (c == '\n')
                ProcessLine(std::exchange(m_partial_line, ""));
            else
                m_partial_line += c;
        }
    }

    void OnStderr(const char* buffer, int length) override { OnStream(nullptr, stderr, buffer, length); }

    int Done(int) override
    {
        ProcessLine(std::exchange(m_partial_line, ""));
        WarnOfUnknownLines();
        if (m_status == kStatusSuccess)
            m_status = Pull();
        return m_status;
    }

private:
    void SetLineMessage(const std::string& action) { m_line_message = action + " " + adb_basename(m_file); }

    void ProcessLine(const std::string& line)
    {
        const auto after = [&](const char* prefix) {
            return StartsWith(line, prefix) ? std::optional(line.substr(std::string_view(prefix).size()))
                                            : std::nullopt;
        };

        if (const auto begun = after(BUGZ_BEGIN_PREFIX)) {
            SetSource(*begun);
        } else if (const auto finished = after(BUGZ_OK_PREFIX)) {
            SetSource(*finished);
        } else if (const auto reason = after(BUGZ_FAIL_PREFIX)) {
            complain("Device failed to take a zipped bugreport: %s\n", reason->c_str());
            m_status = kStatusTransferFailure;
        } else if (m_show_progress && StartsWith(line, BUGZ_PROGRESS_PREFIX)) {
            ShowProgress(after_last(line, BUGZ_PROGRESS_PREFIX));
        } else if (!line.empty()) {
            m_unknown_lines.push_back(line);
        }
    }

    void SetSource(const std::string& path)
    {
        // All that the pull will see of it, without white space around it such as the CR of a CR LF.
        m_source = Trim(path.substr(0, path.find('\0')));
        if (m_directory.empty())
            return;
        m_file = local_name_for(m_source);
        SetLineMessage("generating");
    }

    void ShowProgress(const std::string& fraction)
    {
        const size_t separator = fraction.rfind(BUGZ_PROGRESS_SEPARATOR);
        int progress = 0;
        int total = 0;
        if (separator != std::string::npos && ParseInt(fraction.substr(0, separator), &progress) &&
            ParseInt(after_last(fraction, BUGZ_PROGRESS_SEPARATOR), &total) && total != 0)
            m_report->UpdateProgress(m_line_message, progress, total);
    }

    void WarnOfUnknownLines() const
    {
        if (m_unknown_lines.empty())
            return;
        complain("WARNING: bugreportz generated %zu line(s) with unknown commands, "
                 "device might not support zipped bugreports:\n",
                 m_unknown_lines.size());
        for (const std::string& line : m_unknown_lines)
            complain("\t%s\n", line.c_str());
        complain("If the zipped bugreport was not generated, try 'adb bugreport' instead.\n");
    }

    int Pull()
    {
        if (m_source.empty()) {
            complain("bugreportz did not return a '%s' or '%s' line\n", BUGZ_OK_PREFIX, BUGZ_FAIL_PREFIX);
            return kStatusTransferFailure;
        }

        const std::string destination = m_directory.empty() ? m_file : m_directory + "/" + m_file;
        SetLineMessage("pulling");
        if (m_report->DoSyncPull({m_source.c_str()}, destination.c_str(), true, m_line_message.c_str()))
            return kStatusSuccess;
        return complain("Bug report finished but could not be copied to '%s'.\n"
                        "Try to run 'adb pull %s <directory>'\n"
                        "to copy it to a directory that can be written.\n",
                        destination.c_str(), m_source.c_str());
    }

    Bugreport* m_report;
    std::string m_source;
    std::string m_directory;
    std::string m_file;
    std::string m_line_message;
    std::vector<std::string> m_unknown_lines;
    bool m_show_progress;
    int m_status = kStatusSuccess;
    std::string m_partial_line;
};

/// What "bugreportz -v" gave.
struct ToolVersion {
    int status = kStatusSuccess;
    std::string printed;
    std::string version; ///< The tool writes it to standard error.
};

/// Runs a command on the device of the report, into the report's output.
using RunOnDevice = std::function<int(const std::string& command, StandardStreamsCallbackInterface* sink)>;

ToolVersion ask_version(const RunOnDevice& run)
{
    std::string out;
    std::string err;
    DefaultStandardStreamsCallback collector(&out, &err);
    const int status = run("bugreportz -v", &collector);
    return {status, Trim(out), Trim(err)};
}

int plain_report(const RunOnDevice& run)
{
    complain("Failed to get bugreportz version, which is only available on devices running Android 7.0 or later.\n"
             "Trying a plain-text bug report instead.\n");
    return run("bugreport", &DEFAULT_STANDARD_STREAMS_CALLBACK);
}

int no_zipped_report(const ToolVersion& tool)
{
    complain("Failed to get bugreportz version: 'bugreportz -v' returned '%s' (code %d).\n"
             "If the device does not run Android 7.0 or above, try 'adb bugreport' instead.\n",
             tool.printed.c_str(), tool.status);
    return tool.status != kStatusSuccess ? tool.status : kStatusTransferFailure;
}

int zipped_report(const RunOnDevice& run, const Words& words, bool show_progress, Bugreport* report)
{
    std::string directory;
    std::string file;
    if (words.size() > 1)
        (directory_exists(words[1]) ? directory : file) = words[1];
    else if (!getcwd(&directory))
        return complain("%s\n", perror_str("adb: getcwd failed").c_str());

    if (!show_progress)
        std::fputs("Bugreport is in progress and it could take minutes to complete.\n"
                   "Please be patient and do not cancel or disconnect your device until it completes.\n",
                   stderr);
    BugreportStandardStreamsCallback follower(directory, with_zip_suffix(file), show_progress, report);
    return run(show_progress ? "bugreportz -p" : "bugreportz", &follower);
}

} // namespace

int Bugreport::DoIt(TransportType transport, const char* serial, const Words& words, std::string& output)
{
    if (words.size() > 2)
        return usage();

    m_serial = serial;
    const RunOnDevice run = [&](const std::string& command, StandardStreamsCallbackInterface* sink) {
        return SendShellCommand(transport, serial, command, false, output, sink);
    };

    const ToolVersion tool = ask_version(run);
    if (tool.status != kStatusSuccess || tool.version.empty())
        return words.size() == 1 ? plain_report(run) : no_zipped_report(tool);
    return zipped_report(run, words, tool.version != kVersionWithoutProgress, this);
}

int Bugreport::SendShellCommand(TransportType transport, const char* serial, const std::string& command,
                                bool disable_shell_protocol, std::string& output,
                                StandardStreamsCallbackInterface* sink)
{
    return send_shell_command(transport, serial, command, disable_shell_protocol, output, sink);
}

bool Bugreport::DoSyncPull(const std::vector<const char*>& sources, const char* destination, bool copy_attrs,
                           const char* name)
{
    return do_sync_pull(sources, destination, copy_attrs, m_serial, name);
}

void Bugreport::UpdateProgress(const std::string& message, int progress, int total)
{
    const long long percentage = progress * 100LL / total;
    m_line_printer.Print(bridge::base::StringPrintf("[%3lld%%] %s", percentage, message.c_str()), LinePrinter::kStatus);
}
