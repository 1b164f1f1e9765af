#pragma once

#include "Companion.h"

#include <korvex/Device.h>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace boost {
class thread;
}
struct USBDevice;

/// The device object behind IKorvexDevice, which documents the host's operations. Make it with boost::make_shared and
/// call SetUsbDevice before anything else.
class CKorvexAndroidDevice final : public IKorvexAndroidDevice,
                                   public boost::enable_shared_from_this<CKorvexAndroidDevice> {
public:
    static constexpr int kNoTimeout = -1;
    static constexpr int kNoPort = -1;

    /// Shares `descriptor`. The device is in Wi-Fi mode if that has an address, else in USB mode.
    void SetUsbDevice(const boost::shared_ptr<USBDevice>& descriptor);

    // The channel to the companion application (Channel.cpp). A status word in a reply is no failure here, except
    // where the host never sees the reply itself: in FetchJudged, SendAndJudge and downloads.

    /// "http://address:port", without a trailing slash.
    std::string BaseAddress() const;
    /// Makes one call of the host's HTTP service and turns its transport result into ours. XErrorcode_Failure if there
    /// is no service, or if it throws.
    XErrorcode CallNetService(const std::function<int(INetAccessEvent&)>& call) const;
    /// One request to /msg. After a lost connection it reconnects and sends once more, unless the host has
    /// disconnected.
    XErrorcode InterHttpPost(CommandType type, const std::string& json, std::string& reply, int timeout);
    XErrorcode SendSimpleCommand(CommandType type, const std::string& json, std::string& reply);
    /// SendSimpleCommand into a text of the host's, which is emptied first.
    XErrorcode Fetch(CommandType type, const std::string& json, std::string& reply);
    /// Fetch for a reply that is read here rather than by the host. A word of refusal is the result, and leaves `out`
    /// as it was.
    XErrorcode FetchJudged(CommandType type, const std::string& json, std::string& out);
    /// One download from /file, which never reconnects. A status word that arrives in place of the file is the
    /// result, and leaves `localPath` as it was; after a transport failure it holds what the host wrote.
    XErrorcode InterHttpFile(CommandType type, const std::string& json, const std::string& localPath);
    XErrorcode InterHttpFileNew(CommandType type, const std::string& json, const std::string& localPath);
    /// The form that goes with a transfer.
    static INetAccessEvent::Form FileForm(CommandType type, const std::string& json);

    /// Sends the local files of the host's list `files` to the phone; `imported` receives the items that it made.
    XErrorcode InterImportFile(MediaFileType type, const std::string& files, const std::string& phoneFolder,
                               ProgressSink progress, int* cancel, std::string& imported, const std::string& albumId);

    /// GetDeviceInfo(int, ...), which also hands out the phone's own `reply` for a caller that minds status words. A
    /// word of refusal returns 0 and changes nothing else.
    XErrorcode DescribePhone(int detail, std::string& json, std::string& reply);
    /// What an album reply that is empty or blank says. The host is handed it as it came, without the ringtones.
    enum class BlankAlbums {
        AsSent,
        NoAlbums, ///< As "[]" would: the ringtone album is asked for and made the only one.
    };
    /// Likewise GetMusicAlbum, with the two replies that `albums` is made from.
    XErrorcode ListMusicAlbums(std::string& albums, std::string& albumReply, std::string& ringtoneReply,
                               BlankAlbums blank = BlankAlbums::AsSent);

    /// Asks the phone every five seconds whether it is still there, until it is not or has said goodbye.
    void heartProc();

    // KorvexAndroidDevice.cpp
    void SetNetAccessEvent(boost::shared_ptr<INetAccessEvent> service) override;
    void GetIdentify(std::string& id) override;
    void GetConnectMode(Korvex_ConnectMode& mode) override;
    void GetPlatform(Korvex_DevicePlatform& platform) override;
    XErrorcode GetDeviceIdentify(std::string& id) override;

    // Connection.cpp
    XErrorcode ConnectToDevice(ProgressSink progress, std::string& text) override;
    XErrorcode DisConnectDevice() override;

    // Notices.cpp
    XErrorcode RegisterAutoNotifyEvent(boost::shared_ptr<IKorvexDeviceEvent> sink) override;

    // Information.cpp
    XErrorcode GetDeviceInfo(bool detail, Korvex_DeviceInfo& info) override;
    XErrorcode GetDeviceInfo(int detail, std::string& json) override;
    XErrorcode SetDeviceName(std::string& name) override;
    XErrorcode GetDeviceName(std::string& name) override;
    XErrorcode GetBatteryState(std::string& json) override;

    // Control.cpp
    XErrorcode GetScreenShortcut(std::string& image, ProgressSink, std::string&) override;
    XErrorcode SetWallpaper(std::string& path) override;
    XErrorcode GetMirrorScreenShort(std::string& localFile, std::string& reply, int kind) override;
    XErrorcode DeviceInvoke(std::string& command, std::string& reply) override;
    XErrorcode SendMsg(std::string& numbers, std::string& content, std::string& messageId) override;
    XErrorcode Call(std::string& number) override;
    XErrorcode MoveApp(std::string& package, int toCard) override;
    XErrorcode StartApp(std::string& component) override;

    // PersonalData.cpp
    XErrorcode GetSMS(ListSink sink, ProgressSink, std::string& userText) override;
    XErrorcode UpdateSMS(std::string& items, ProgressSink, std::string&, std::string& reply) override;
    XErrorcode DeleteSMS(std::string& ids) override;
    XErrorcode GetCallhistroy(ListSink sink, std::string& userText, ProgressSink) override;
    XErrorcode GetBookmark(ListSink sink, std::string& userText) override;
    XErrorcode UpdateBookmark(std::string& items, ProgressSink, std::string&, std::string& reply) override;
    XErrorcode UpdateNotes(std::string& items, ProgressSink, std::string&, std::string& reply) override;
    XErrorcode DeleteNotes(std::string& ids) override;
    XErrorcode GetContactGroup(std::string& groups) override;
    XErrorcode GetContact(ListSink sink, std::string& userText) override;
    XErrorcode GetRepeatedContact(ListSink sink, std::string& userText) override;
    XErrorcode UpdateContactGroup(std::string& changes, std::string& groups) override;
    XErrorcode UpdateContact(std::string& items, ProgressSink progress, std::string& userText,
                             std::string& reply) override;
    XErrorcode UpdateCallhistroy(std::string& items, ProgressSink, std::string&, std::string& reply) override;
    XErrorcode DeleteCallhistroy(std::string& ids) override;

    // Applications.cpp
    XErrorcode GetApp(int, ListSink sink, std::string& userText) override;
    XErrorcode GetAPPIcon(std::string& package, int width, std::string& localFile) override;
    XErrorcode InstallApp(std::string& files, ProgressSink progress, std::string& imported) override;

    // Media.cpp, Import.cpp
    XErrorcode GetEBook(std::string& albumId, ListSink sink, std::string& userText) override;
    XErrorcode GetEBookAlbum(std::string& albums) override;
    XErrorcode ImportEBook(std::string& files, std::string& albumId, ProgressSink progress, int* cancel,
                           std::string& imported) override;
    XErrorcode DeleteEBook(std::string& files) override;
    XErrorcode SetRingtone(std::string& id, Korvex_RingtoneMode mode) override;
    XErrorcode GetMusicAlbum(std::string& albums) override;
    XErrorcode GetMusicShortcut(std::string& id, int width, std::string& localFile, std::string& path) override;
    XErrorcode ImportMusic(std::string& files, std::string& albumId, ProgressSink progress, int* cancel,
                           std::string& imported) override;
    XErrorcode DeleteMusic(std::string& files) override;
    XErrorcode GetMusic(std::string&, int start, int limit, ListSink sink, std::string& userText) override;
    XErrorcode GetVoiceMemo(ListSink sink, std::string& userText) override;
    XErrorcode AddVoiceMemo(std::string& files, ProgressSink progress, std::string& imported) override;
    XErrorcode DeleteVoiceMemo(std::string& files) override;
    XErrorcode GetVideo(std::string& albumId, int start, int limit, ListSink sink, std::string& userText) override;
    XErrorcode GetVideoAlbum(std::string& albums) override;
    XErrorcode GetVideoShortcut(std::string& id, int width, std::string& localFile, std::string& path) override;
    XErrorcode ImportVideo(std::string& files, std::string& albumId, ProgressSink progress, int* cancel,
                           std::string& imported) override;
    XErrorcode DeleteVideo(std::string& files) override;
    XErrorcode GetRingtone(ListSink sink, std::string& userText) override;
    XErrorcode ImportRingtone(std::string& files, ProgressSink progress, int* cancel, std::string& imported) override;
    XErrorcode DeleteRingtone(std::string& files) override;
    XErrorcode GetPhotoAlbum(std::string& albums) override;
    XErrorcode GetPhotoShortcut(std::string& id, int width, std::string& localFile, std::string& path) override;
    XErrorcode ImportPhoto(std::string& files, std::string& albumId, ProgressSink progress, int* cancel,
                           std::string& imported) override;
    XErrorcode GetPhoto(std::string& albumId, int start, int limit, ListSink sink, std::string& userText) override;
    XErrorcode DeletePhoto(std::string& files) override;
    XErrorcode GetMediaPlayUrl(std::string& url, const std::string& path) override;

    // files/
    boost::shared_ptr<IKorvexFileSystem> GetFileSystemInstance(const std::string& name) override;
    XErrorcode GetRootDirectory(std::string& roots) override;

    // backup/
    XErrorcode Backup(std::string& folder, ProgressSink progress, int* cancel, void* user) override;
    XErrorcode Restore(std::string& folder, std::string& what, ProgressSink progress, void* user) override;
    XErrorcode GetBackupInfo(std::string& folder, std::string& json) override;

    // Not offered on Android. Hosts rely on these answers.
    XErrorcode SetiTunesAutoStart(bool) override { return XErrorcode_Success; }
    XErrorcode ZipDirToOneFile(std::string&, std::string&) override { return XErrorcode_Success; }
    XErrorcode GetIos11NoteData(std::string&, const unsigned char*, int) override { return XErrorcode_Unsupported; }
    XErrorcode GetBackSqlite(std::string&, std::string&, std::string&, std::string&, std::string&, std::string&,
                             std::string&, std::string&, std::string&) override
    {
        return XErrorcode_Success;
    }
    boost::shared_ptr<IKorvexBackup> GetBackupInstance() override { return {}; }
    XErrorcode GetNotes(ListSink, ProgressSink, std::string&) override { return XErrorcode_Success; }
    XErrorcode UninstallApp(std::string&, ProgressSink) override { return XErrorcode_Unsupported; }
    XErrorcode BackupApp(std::string&, int, ProgressSink, int*) override { return XErrorcode_Unsupported; }
    XErrorcode AddMusicAlbum(std::string&, std::string&) override { return XErrorcode_Unsupported; }
    XErrorcode DeleteMusicAlbum(std::string&) override { return XErrorcode_Unsupported; }
    XErrorcode UpdateMusicAlbum(std::string&, std::string&) override { return XErrorcode_Unsupported; }
    XErrorcode AddMusicToPlayList(std::string&, std::string&) override { return XErrorcode_Success; }
    XErrorcode AddVideoAlbum(std::string&, std::string&) override { return XErrorcode_Success; }
    XErrorcode DeleteVideoAlbum(std::string&) override { return XErrorcode_Success; }
    XErrorcode UpdateVideoAlbum(std::string&, std::string&) override { return XErrorcode_Unsupported; }
    XErrorcode AddPhotoAlbum(std::string&, std::string&) override { return XErrorcode_Success; }
    XErrorcode DeletePhotoAlbum(std::string&) override { return XErrorcode_Success; }
    XErrorcode UpdatePhotoAlbum(std::string&, std::string&) override { return XErrorcode_Success; }
    void HEIC2JPEG(std::string, std::string) override {}
    XErrorcode UnInit() override { return XErrorcode_Success; }
    XErrorcode SetDeviceCode(std::string) override { return XErrorcode_Success; }

private:
    static constexpr const char* kLoopback = "127.0.0.1";

    /// One request to `path`, without a reconnect.
    XErrorcode Post(const char* path, const std::string& body, std::string& reply, int timeout) const;
    /// Sends a request whose reply is of no interest.
    XErrorcode SendAndForget(CommandType type, const std::string& json);
    /// Sends a request whose reply only says whether the phone did it.
    XErrorcode SendAndJudge(CommandType type, const std::string& json);
    /// Sends a request and hands its reply, or `whenEmpty`, to `sink`.
    XErrorcode DeliverList(CommandType type, const std::string& json, const ListSink& sink, std::string& userText,
                           const char* whenEmpty = "[]");
    XErrorcode DeleteByIds(CommandType type, const std::string& ids);
    XErrorcode DeleteMediaFile(MediaFileType type, std::string& files);

    /// Renews a lost connection, unless the host has disconnected.
    bool Reconnect();
    XErrorcode Connect(const ProgressSink& progress, const std::string& text);
    XErrorcode ConnectOverWifi();
    /// Connects to the phone that the descriptor's serial names, and to no other, or to the first ready phone if it
    /// names none; that phone's serial is then kept for every later connection and command.
    XErrorcode ConnectOverUsb(const ProgressSink& progress, const std::string& text);
    /// Forwards both ports. A forward that the server refuses ends it with a failure, unless only its local port was
    /// taken and a free one was found within a hundred tries.
    XErrorcode InterAndroidForward();
    std::string AdbSerial() const;

    void AutoNotifySendMsg();
    /// One long poll. False when the loop is over.
    bool AwaitNotice();
    void ReportRemoval();
    /// Asks the loop to end once its poll has returned, and does not wait.
    void StopNotices();

    boost::shared_ptr<USBDevice> m_descriptor;
    Korvex_ConnectMode m_connectMode = ConnectMode_Usb;
    // Where the companion's two ports are reached. Over USB these are local forwards, which a reconnect may move.
    std::atomic<int> m_httpPort{kNoPort};
    std::atomic<int> m_secondPort{kNoPort};
    std::atomic<bool> m_saidGoodbye{false};
    std::atomic<bool> m_disconnected{false};

    /// Guards the members below, the descriptor's changing fields and the phone's name in the alias store. Never held
    /// across a call of the host.
    mutable std::mutex m_mutex;
    boost::shared_ptr<IKorvexDeviceEvent> m_eventSink;
    boost::shared_ptr<boost::thread> m_notifyThread;
    boost::shared_ptr<INetAccessEvent> m_netService;
};
