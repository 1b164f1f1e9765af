#pragma once

#include <string>

/// Every text that crosses the host's boundary is UTF-8.
using XString = std::string;

/// The add-in that IKorvexMonitorAddin::CreateInstance is asked for.
enum InstanceType : int {
    InstanceType_Android = 1,
};

enum Korvex_DevicePlatform : int {
    DevicePlatform_Android = 1,
};

enum Korvex_DeviceChange : int {
    DeviceChange_Arrived = 1,
    DeviceChange_Removed = 2,
};

enum Korvex_ConnectMode : int {
    ConnectMode_Usb = 0,
    ConnectMode_Wifi = 1,
};

enum Korvex_FileType : int {
    FileType_File = 1,
    FileType_Folder = 2,
};

enum MediaFileType : int {
    MediaFileType_File = 1,
    MediaFileType_EBook = 2,
    MediaFileType_Photo = 3,
    MediaFileType_Video = 4,
    MediaFileType_Music = 5,
    MediaFileType_Ringtone = 6,
    MediaFileType_App = 7,
    MediaFileType_VoiceMemo = 8,
};

/// An item's change mark, "Operator" in JSON. Other values belong to the host and the phone and pass through.
enum Korvex_OperationType : int {
    OperationType_None = 0,
    OperationType_Restore = 1, ///< Read back from a backup, to be written to the phone.
};

/// What a ringtone is set for. The values belong to the companion application and pass through.
enum Korvex_RingtoneMode : int {
};

/// The first argument of a transfer's progress function.
enum NetCore_State : int {
    NetCore_State_Progress = 1,
};

/// Told of a transfer's progress: the file's size, the bytes moved so far, and those of the last step.
using NetCore_ProgressFunction = void (*)(NetCore_State state, unsigned long total, unsigned long done,
                                          unsigned long chunk, void* user);

/// What IKorvexDevice::GetDeviceInfo(bool, ...) fills.
struct Korvex_DeviceInfo {
    std::string SerialNum;
};
