#pragma once

#include <string>

/// Runs the shell text `pipeline` with its output sent to `file`, and gives that file's content; empty if there is
/// none. Both texts must be fixed ones, since the shell reads them.
///
/// The file's folder is made if it is missing and closed to other users' writing. If it is a link or belongs to
/// someone else, who could then redirect the write or forge the output, nothing runs.
std::string RunIntoFile(const std::string& pipeline, const std::string& file);
