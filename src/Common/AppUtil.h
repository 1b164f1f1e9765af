#pragma once

#include <string>
#include <vector>

class CAppUtil {
public:
    /// Appends the desktop's IPv4 addresses, loopback included, in the system's order.
    static void GetLocalIPList(std::vector<std::string>& addresses);

    /// The IPv4 address in a pairing code: two hexadecimal digits a byte, with 192.168 understood in a code of four
    /// digits. Empty if the code does not have four bytes.
    static std::string ParseIP(const std::string& code);

    /// Replaces the first `count` occurrences of `find`, and at least one. What was put in is not searched again.
    static std::string Replace(const std::string& text, const std::string& find, const std::string& put, int count);

    /// Replaces `out` with `text`, percent-encoded but for letters, digits, '/' and '.'.
    static void URLEncode(const std::string& text, std::string& out);

    /// -1, 0 or 1, from as many dotted parts as both versions have. Throws boost::bad_lexical_cast on reaching a part
    /// that is not a number.
    static int CompareVersion(const std::string& first, const std::string& second);

    /// These three do nothing on this platform.
    static std::string GetFileVersion(const std::string& path);
    static int StartProcess(const std::string& command, unsigned long flags, std::string& output);
    static void StartProcess2(const std::string& command, unsigned long flags);

    // The archive operations run 7z and wait for it. They give 1, or 0 if it cannot be started or fails.

    /// Adds what `folder` holds to a zip archive.
    static int Zip(const std::string& folder, const std::string& archive);

    /// Fails rather than replace a file that is already in `folder`, and for a `folder` with a '*' in its path.
    static int UnZip(const std::string& archive, const std::string& folder, const std::string& unused);

    /// Copies one entry, or for an empty name the first, over `destination`. Gives 0 if the archive has no such entry,
    /// and throws std::filesystem::filesystem_error if the copy fails.
    static int UnZipOneFile(const std::string& archive, const std::string& entry, const std::string& destination,
                            const std::string& unused);
};

/// The upper-case digit of 0 to 15; NUL for any other value.
char Dec2HexChar(short value);
