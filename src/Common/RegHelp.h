#pragma once

#include <string>
#include <vector>

/// One line of the debug bridge's device list.
struct ADBFindDeviceStr {
    std::string serial;
    std::string state; ///< "device", "offline", "unauthorized", ...
};

/// One line of the package manager's list.
struct APKInfo {
    std::string path;
    std::string name;
};

/// Picks values out of what tools print. A text too tangled to search counts as one without a match.
class RegHelp {
public:
    // These append one entry for each line that matches.
    static void GetADBFindDevices(const std::string& text, std::vector<ADBFindDeviceStr>& list);
    static void GetAPKList(const std::string& text, std::vector<APKInfo>& list);

    // Without a match, these leave their outputs as they are.
    static void GetAppPath(const std::string& text, std::string& path);
    static void GetPackageVersionID(const std::string& text, std::string& version);
    static void GetApkInfo(const std::string& text, std::string& package, std::string& label, std::string& icon);
    static void GetApkPrivilege(const std::string& text, std::string& permission);
    static void GetDriver(const std::string& text, std::string& out);
    static void GetInterfaceIdentify(const std::string& text, std::string& out);
    static void GetInstanceID(const std::string& text, std::string& out);
    static void GetDefaultBrowse(const std::string& text, std::string& out);
    static void GetDeviceIMEI(const std::string& text, std::string& out);
    static bool GetADBPortProcessId(const std::string& text, unsigned long& pid);
    /// Throws boost::bad_lexical_cast if the number does not fit.
    static void GetHttpErrorCode(const std::string& text, int& code);

    // Without a match, these empty their output.
    static void GetVid(const std::string& text, std::string& out);
    static void GetPid(const std::string& text, std::string& out);
    static void GetName(const std::string& text, std::string& out);
    static void GetVen(const std::string& text, std::string& out);
    static void GetProd(const std::string& text, std::string& out);
    static void GetDriverId(const std::string& text, std::string& out);
    static void GetDriverIdByDescription(const std::string& text, std::string& out);
    static void GetDeviceId(const std::string& text, std::string& out);

    /// The 39 of "version 1.0.39"; 0 without a match.
    static int GetAdbVer(const std::string& text);

    /// Whether the whole text is an e-mail address, a mobile number or a fixed-line number.
    static bool ValidContactWay(const char* text);
};
