#pragma once

#include <cstddef>
#include <string>

int adb_mkdir(const std::string& path, int mode);

/// Creates the folder and its missing parents. True if it exists already; on failure errno tells why.
bool mkdirs(const std::string& path);

/// A link to a folder does not count.
bool directory_exists(const std::string& path);

/// `*cwd` is unchanged on failure.
bool getcwd(std::string* cwd);

/// As POSIX basename and dirname.
std::string adb_basename(const std::string& path);
std::string adb_dirname(const std::string& path);

/// HOME, or else the user's entry in the password database, or else empty.
std::string adb_get_homedir_path();

/// ".android" in the home folder, created if it is missing.
std::string adb_get_android_dir_path();

/// Points the process's standard input at the null device, for good. Failure is `fatal`.
void close_stdin();

bool set_file_block_mode(int fd, bool block);

/// Quotes `s` so that a POSIX shell reads it back as one word, whatever it holds.
std::string escape_arg(const std::string& s);

/// The first 16 bytes at most, as hexadecimal digits and then as characters.
std::string dump_hex(const void* data, size_t count);

/// `msg`, ": " and the text for errno.
std::string perror_str(const char* msg);

/// Checks the ports of "tcp:" targets; the source may be 0, which lets the server choose. Other kinds pass.
bool forward_targets_are_valid(const std::string& source, const std::string& dest, std::string* error);

struct AdbCloser {
    static void Close(int fd);
};
