#pragma once

#include <string>

// All that the demo makes in its folder.
constexpr char kDataFolder[] = "data";
constexpr char kPhonesFolder[] = "phones";
constexpr char kBackupsFolder[] = "backups";
constexpr char kResourcesFolder[] = "Resources";
constexpr char kBridgeServer[] = "Tavrosd";
constexpr char kPairingCode[] = "pairing.bmp";
constexpr char kScreenshot[] = "screenshot.png";
constexpr char kDiagnostics[] = "diagnostics.log";

/// Makes `folder` the working directory, creating it if need be, and removes what an earlier run left there. Throws
/// std::exception, and removes nothing, if something of one of those names was not made by the demo.
void EnterWorkspace(const std::string& folder);
