#pragma once

#include "base/line_printer.h"
#include "commands/streams.h"
#include "commands/words.h"
#include "protocol/transport_type.h"

#include <string>
#include <vector>

/// The "bugreport" command: has the device's "bugreportz" make an archive and fetches it, or failing that prints a
/// report in plain text.
class Bugreport {
public:
    /// A word after the command names the archive, or an existing folder for it. All that the device's tools print on
    /// standard output is appended to `output`.
    int DoIt(TransportType transport, const char* serial, const Words& words, std::string& output);

    virtual int SendShellCommand(TransportType transport, const char* serial, const std::string& command,
                                 bool disable_shell_protocol, std::string& output,
                                 StandardStreamsCallbackInterface* sink);

    /// From the device of the running `DoIt`.
    virtual bool DoSyncPull(const std::vector<const char*>& sources, const char* destination, bool copy_attrs,
                            const char* name);

    /// `total` is not 0.
    virtual void UpdateProgress(const std::string& message, int progress, int total);

private:
    LinePrinter m_line_printer;
    const char* m_serial = nullptr;
};
