#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// A fresh folder that is removed, with all that it holds, at the end of the scope.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

/// Sets an environment variable, or with std::nullopt removes it, until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

/// Changes the working directory until the end of the scope.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::string& folder);
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;
    ~ScopedWorkingDirectory();

private:
    std::string m_previous;
};

/// Throws if the file cannot be read.
std::string ReadFile(const std::string& path);

/// Creates the missing parent folders. Throws if the file cannot be written.
void WriteFile(const std::string& path, const std::string& content);

bool PathExists(const std::string& path);

/// The regular files below `folder`, relative to it and sorted.
std::vector<std::string> ListFiles(const std::string& folder);

/// Waits for `condition`. False if it does not come true within a bound that only a hang reaches.
bool WaitUntil(const std::function<bool()>& condition);

std::size_t CountThreads();
std::size_t CountDescriptors();
