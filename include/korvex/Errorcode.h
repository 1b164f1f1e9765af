#pragma once

/// The result of an operation. Failures are never reported by exception.
using XErrorcode = int;

constexpr XErrorcode XErrorcode_Success = 0;
/// No better code fits: the phone refused a file, a local file could not be written, a host callback threw, or the
/// device has no network service.
constexpr XErrorcode XErrorcode_Failure = -1;
constexpr XErrorcode XErrorcode_Cancelled = 1;
constexpr XErrorcode XErrorcode_BadJson = 2;         ///< An argument that should be JSON is not.
constexpr XErrorcode XErrorcode_Unsupported = 7;     ///< Not offered on Android, or not done.
constexpr XErrorcode XErrorcode_BackupNotLoaded = 9; ///< A device operation could not read the backup folder.
constexpr XErrorcode XErrorcode_MirrorRefused = 400; ///< The phone does not mirror its screen.

// Connecting
constexpr XErrorcode XErrorcode_DeviceOffline = 1003;  ///< The debug bridge lists the phone as offline or unauthorised.
constexpr XErrorcode XErrorcode_InstallRefused = 1006; ///< No room for the companion application, or the user declined.
constexpr XErrorcode XErrorcode_StartFailed = 1007;    ///< The companion application did not start.
constexpr XErrorcode XErrorcode_ServiceUnreachable = 3000; ///< Wi-Fi: the first start command was not sent.
constexpr XErrorcode XErrorcode_HttpUnreachable = 3001;    ///< Wi-Fi: the second start command was not sent.
constexpr XErrorcode XErrorcode_NoPhone = 6015; ///< USB: no phone is listed, or the companion could not be installed.

constexpr XErrorcode XErrorcode_Unauthorized = 3003;     ///< The phone answered "401".
constexpr XErrorcode XErrorcode_BackupUnreadable = 3004; ///< A monitor command could not read the backup folder.

/// A transport error n of the host's HTTP service comes back as XErrorcode_Transport + n.
constexpr XErrorcode XErrorcode_Transport = 5000;

// Moving an application
constexpr XErrorcode XErrorcode_AppNotInstalled = 6001;
constexpr XErrorcode XErrorcode_NoSpace = 6002;
constexpr XErrorcode XErrorcode_InvalidPackage = 6003;
constexpr XErrorcode XErrorcode_AndroidTooOld = 6004;
constexpr XErrorcode XErrorcode_PackageFileMissing = 6005;
constexpr XErrorcode XErrorcode_MediaUnavailable = 6006;
constexpr XErrorcode XErrorcode_Incompatible = 6007;
constexpr XErrorcode XErrorcode_CancelledOnPhone = 6008;
constexpr XErrorcode XErrorcode_VerificationTimeout = 6012;
constexpr XErrorcode XErrorcode_DeviceNotFound = 6013;
constexpr XErrorcode XErrorcode_VersionDowngrade = 6014;
