// A host that was built apart from the libraries calls by slot number and signature. Nothing here may ever change.

#include "KorvexDravelin.h"

#include <korvex/Korvex.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

template <class Interface>
using Handle = boost::shared_ptr<Interface>;
using Text = std::string;
using Progress = Handle<IProgressCallback>;
using List = Handle<IGetInfoListCallback>;
using Form = std::map<Text, Text>;
using Transferring = void (*)(NetCore_State, unsigned long, unsigned long, unsigned long, void*);
using Decrypting = unsigned char* (*)(unsigned char*, int, Text&, void*, int&);

using Monitor = IKorvexMonitorAddin;
using Device = IKorvexDevice;
using Android = IKorvexAndroidDevice;
using Files = IKorvexFileSystem;

/// The platform's ABI stores a pointer to a virtual operation as its offset in the table plus one. -1 for any other.
long SlotIn(const void* memberPointer)
{
    constexpr long kEntrySize = sizeof(void*);
    long word = 0;
    std::memcpy(&word, memberPointer, sizeof word);
    return word % kEntrySize == 1 ? word / kEntrySize : -1;
}

template <class Interface, class Signature>
long SlotOf(Signature Interface::*operation)
{
    return SlotIn(&operation);
}

/// Its operation takes the first slot that `Interface` leaves free.
template <class Interface>
struct Extended : Interface {
    virtual void Next() = 0;
};

struct Slot {
    const char* name;
    long expected;
    long actual;
};

// A row with the wrong signature does not compile.
#define SLOT(number, Interface, Name, ...)                                                                             \
    {                                                                                                                  \
#Interface "::" #Name, number, SlotOf < Interface, __VA_ARGS__>(&Interface::Name)                              \
    }
#define END(number, Interface)                                                                                         \
    {                                                                                                                  \
        "the end of " #Interface, number, SlotOf(&Extended<Interface>::Next)                                           \
    }

TEST(BinaryContract, EveryOperationHasItsSlotAndSignature)
{
    const Slot slots[] = {
        SLOT(0, Monitor, Init, XErrorcode(int, const Text&, Handle<IKorvexDeviceEvent>)),
        SLOT(1, Monitor, UnInit, void()),
        SLOT(2, Monitor, StartListen, XErrorcode()),
        SLOT(3, Monitor, MonitorInvoke, XErrorcode(Text&, Text&)),
        SLOT(4, Monitor, RegisterMonitorEvent, XErrorcode(Handle<IKorvexMonitorEvent>)),
        SLOT(5, Monitor, RegisterSpecialNetAccess, XErrorcode(Handle<INetAccessEvent>)),
        SLOT(6, Monitor, GetDataFromPlist, void(Text&, Text&, Text&)),
        SLOT(7, Monitor, DecryptDataFromBackupDB, XErrorcode(Text&, Decrypting&, void*, Progress, void*, int*)),
        END(8, Monitor),
        SLOT(8, CKorvexDravelin, NotifyHttpMsg, void(HttpServerInfo*)),

        SLOT(0, HttpServerListen, NotifyHttpMsg, void(HttpServerInfo*)),
        SLOT(1, HttpServerListen, HasDataSend, void(HttpServerInfo*)),
        END(2, HttpServerListen),

        SLOT(0, Device, SetNetAccessEvent, void(Handle<INetAccessEvent>)),
        SLOT(1, Device, GetIdentify, void(Text&)),
        SLOT(2, Device, GetConnectMode, void(Korvex_ConnectMode&)),
        SLOT(3, Device, GetPlatform, void(Korvex_DevicePlatform&)),
        SLOT(4, Device, ConnectToDevice, XErrorcode(Progress, Text&)),
        SLOT(5, Device, GetDeviceInfo, XErrorcode(bool, Korvex_DeviceInfo&)),
        SLOT(6, Device, GetDeviceInfo, XErrorcode(int, Text&)),
        SLOT(7, Device, DisConnectDevice, XErrorcode()),
        SLOT(8, Device, GetScreenShortcut, XErrorcode(Text&, Progress, Text&)),
        SLOT(9, Device, SetiTunesAutoStart, XErrorcode(bool)),
        SLOT(10, Device, SetDeviceName, XErrorcode(Text&)),
        SLOT(11, Device, GetDeviceName, XErrorcode(Text&)),
        SLOT(12, Device, ZipDirToOneFile, XErrorcode(Text&, Text&)),
        SLOT(13, Device, GetIos11NoteData, XErrorcode(Text&, const unsigned char*, int)),
        SLOT(14, Device, SetWallpaper, XErrorcode(Text&)),
        SLOT(15, Device, GetMirrorScreenShort, XErrorcode(Text&, Text&, int)),
        SLOT(16, Device, GetBackSqlite, XErrorcode(Text&, Text&, Text&, Text&, Text&, Text&, Text&, Text&, Text&)),
        SLOT(17, Device, GetBackupInstance, Handle<IKorvexBackup>()),
        SLOT(18, Device, Backup, XErrorcode(Text&, Progress, int*, void*)),
        SLOT(19, Device, Restore, XErrorcode(Text&, Text&, Progress, void*)),
        SLOT(20, Device, DeviceInvoke, XErrorcode(Text&, Text&)),
        SLOT(21, Device, GetBatteryState, XErrorcode(Text&)),
        SLOT(22, Device, GetBackupInfo, XErrorcode(Text&, Text&)),
        SLOT(23, Device, GetFileSystemInstance, Handle<IKorvexFileSystem>(const Text&)),
        SLOT(24, Device, GetSMS, XErrorcode(List, Progress, Text&)),
        SLOT(25, Device, UpdateSMS, XErrorcode(Text&, Progress, Text&, Text&)),
        SLOT(26, Device, DeleteSMS, XErrorcode(Text&)),
        SLOT(27, Device, GetCallhistroy, XErrorcode(List, Text&, Progress)),
        SLOT(28, Device, GetBookmark, XErrorcode(List, Text&)),
        SLOT(29, Device, UpdateBookmark, XErrorcode(Text&, Progress, Text&, Text&)),
        SLOT(30, Device, GetNotes, XErrorcode(List, Progress, Text&)),
        SLOT(31, Device, UpdateNotes, XErrorcode(Text&, Progress, Text&, Text&)),
        SLOT(32, Device, DeleteNotes, XErrorcode(Text&)),
        SLOT(33, Device, GetContactGroup, XErrorcode(Text&)),
        SLOT(34, Device, GetContact, XErrorcode(List, Text&)),
        SLOT(35, Device, GetRepeatedContact, XErrorcode(List, Text&)),
        SLOT(36, Device, UpdateContactGroup, XErrorcode(Text&, Text&)),
        SLOT(37, Device, UpdateContact, XErrorcode(Text&, Progress, Text&, Text&)),
        SLOT(38, Device, UpdateCallhistroy, XErrorcode(Text&, Progress, Text&, Text&)),
        SLOT(39, Device, DeleteCallhistroy, XErrorcode(Text&)),
        SLOT(40, Device, GetApp, XErrorcode(int, List, Text&)),
        SLOT(41, Device, GetAPPIcon, XErrorcode(Text&, int, Text&)),
        SLOT(42, Device, UninstallApp, XErrorcode(Text&, Progress)),
        SLOT(43, Device, InstallApp, XErrorcode(Text&, Progress, Text&)),
        SLOT(44, Device, BackupApp, XErrorcode(Text&, int, Progress, int*)),
        SLOT(45, Device, GetEBook, XErrorcode(Text&, List, Text&)),
        SLOT(46, Device, GetEBookAlbum, XErrorcode(Text&)),
        SLOT(47, Device, ImportEBook, XErrorcode(Text&, Text&, Progress, int*, Text&)),
        SLOT(48, Device, DeleteEBook, XErrorcode(Text&)),
        SLOT(49, Device, SendMsg, XErrorcode(Text&, Text&, Text&)),
        SLOT(50, Device, Call, XErrorcode(Text&)),
        SLOT(51, Device, SetRingtone, XErrorcode(Text&, Korvex_RingtoneMode)),
        SLOT(52, Device, MoveApp, XErrorcode(Text&, int)),
        SLOT(53, Device, GetRootDirectory, XErrorcode(Text&)),
        SLOT(54, Device, GetMusicAlbum, XErrorcode(Text&)),
        SLOT(55, Device, AddMusicAlbum, XErrorcode(Text&, Text&)),
        SLOT(56, Device, DeleteMusicAlbum, XErrorcode(Text&)),
        SLOT(57, Device, UpdateMusicAlbum, XErrorcode(Text&, Text&)),
        SLOT(58, Device, GetMusicShortcut, XErrorcode(Text&, int, Text&, Text&)),
        SLOT(59, Device, ImportMusic, XErrorcode(Text&, Text&, Progress, int*, Text&)),
        SLOT(60, Device, DeleteMusic, XErrorcode(Text&)),
        SLOT(61, Device, GetMusic, XErrorcode(Text&, int, int, List, Text&)),
        SLOT(62, Device, AddMusicToPlayList, XErrorcode(Text&, Text&)),
        SLOT(63, Device, GetVoiceMemo, XErrorcode(List, Text&)),
        SLOT(64, Device, AddVoiceMemo, XErrorcode(Text&, Progress, Text&)),
        SLOT(65, Device, DeleteVoiceMemo, XErrorcode(Text&)),
        SLOT(66, Device, GetVideo, XErrorcode(Text&, int, int, List, Text&)),
        SLOT(67, Device, GetVideoAlbum, XErrorcode(Text&)),
        SLOT(68, Device, AddVideoAlbum, XErrorcode(Text&, Text&)),
        SLOT(69, Device, DeleteVideoAlbum, XErrorcode(Text&)),
        SLOT(70, Device, UpdateVideoAlbum, XErrorcode(Text&, Text&)),
        SLOT(71, Device, GetVideoShortcut, XErrorcode(Text&, int, Text&, Text&)),
        SLOT(72, Device, ImportVideo, XErrorcode(Text&, Text&, Progress, int*, Text&)),
        SLOT(73, Device, DeleteVideo, XErrorcode(Text&)),
        SLOT(74, Device, GetRingtone, XErrorcode(List, Text&)),
        SLOT(75, Device, ImportRingtone, XErrorcode(Text&, Progress, int*, Text&)),
        SLOT(76, Device, DeleteRingtone, XErrorcode(Text&)),
        SLOT(77, Device, GetPhotoAlbum, XErrorcode(Text&)),
        SLOT(78, Device, AddPhotoAlbum, XErrorcode(Text&, Text&)),
        SLOT(79, Device, DeletePhotoAlbum, XErrorcode(Text&)),
        SLOT(80, Device, UpdatePhotoAlbum, XErrorcode(Text&, Text&)),
        SLOT(81, Device, GetPhotoShortcut, XErrorcode(Text&, int, Text&, Text&)),
        SLOT(82, Device, ImportPhoto, XErrorcode(Text&, Text&, Progress, int*, Text&)),
        SLOT(83, Device, GetPhoto, XErrorcode(Text&, int, int, List, Text&)),
        SLOT(84, Device, DeletePhoto, XErrorcode(Text&)),
        SLOT(85, Device, GetMediaPlayUrl, XErrorcode(Text&, const Text&)),
        SLOT(86, Device, HEIC2JPEG, void(Text, Text)),
        END(87, Device),
        SLOT(87, Android, GetDeviceIdentify, XErrorcode(Text&)),
        SLOT(88, Android, UnInit, XErrorcode()),
        SLOT(89, Android, StartApp, XErrorcode(Text&)),
        SLOT(90, Android, RegisterAutoNotifyEvent, XErrorcode(Handle<IKorvexDeviceEvent>)),
        SLOT(91, Android, SetDeviceCode, XErrorcode(Text)),
        END(92, Android),

        SLOT(0, Files, CreateDir, XErrorcode(Text&, Text&, Text&)),
        SLOT(1, Files, GetFileType, XErrorcode(Text&, Korvex_FileType*)),
        SLOT(2, Files, GetFileInfo, XErrorcode(Text&, Text&)),
        SLOT(3, Files, GetFileList, XErrorcode(Text&, int, Text&)),
        SLOT(4, Files, DeleteFile, XErrorcode(Text&)),
        SLOT(5, Files, CopyFileToDevice, XErrorcode(Text&, Text&, Text&, int*, Progress)),
        SLOT(6, Files, CopyFileToLocal, XErrorcode(Text&, int*, Progress)),
        END(7, Files),

        SLOT(0, INetAccessEvent, DownloadFile, int(const Text&, const Text&, Transferring, void*, int*, int, Form*)),
        SLOT(1, INetAccessEvent, HttpRequest, int(const Text&, const Text&, Text&, Form*, int, int)),
        SLOT(2, INetAccessEvent, UploadFile, int(const Text&, const Text&, char**, Transferring, void*, int*, Form*)),
        END(3, INetAccessEvent),
        SLOT(0, IProgressCallback, OnProgress, void(int, int, const char*, float, float)),
        END(1, IProgressCallback),
        SLOT(0, IGetInfoListCallback, OnGetInfoList, void(Text&, Text&)),
        END(1, IGetInfoListCallback),
        SLOT(0, IKorvexDeviceEvent, OnDeviceChanged, void(Handle<Device>, Korvex_DeviceChange)),
        END(1, IKorvexDeviceEvent),
        END(0, IKorvexMonitorEvent),
    };
    for (const Slot& slot : slots)
        EXPECT_EQ(slot.actual, slot.expected) << slot.name;
}

} // namespace
