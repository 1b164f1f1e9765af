#pragma once

#include <korvex/Errorcode.h>
#include <korvex/FileSystem.h>
#include <korvex/HostServices.h>
#include <korvex/Types.h>

#include <boost/shared_ptr.hpp>

#include <string>

class IKorvexBackup;

/// One paired phone. It lives as long as any handle to it, the monitor's or the host's.
///
/// The order of the operations is the binary contract; the headings give their slot numbers. Unless an operation says
/// otherwise:
/// - It may be called from any thread, beside others, blocks until the phone has answered, and never throws.
/// - It returns 0 or XErrorcode_Transport + n; XErrorcode_Failure if there is no network service, or if that or a list
///   sink throws. Where the phone's reply itself is handed on (lists, updates, album lists, listings, a Wi-Fi
///   screenshot, the mirror probe), 0 means that the phone answered, not that it agreed. Everywhere else its status
///   words are refusals: "401" gives XErrorcode_Unauthorized, "400" and "BAD REQUEST" give XErrorcode_Failure, and
///   what the operation would fill or remember stays as it was. A status word is one with any white space or line
///   feeds around it, and only then: "401\r\n" is a refusal, "4010" is not.
/// - A request that loses the connection reconnects to the same phone and is sent once more, so it may arrive twice.
///   File transfers are not repeated.
/// - Texts stay the caller's, and only those that it is said to fill are changed. Any sink may be empty. List and
///   progress sinks are called only until the operation returns.
/// - A list goes once to `sink`, with `userText`, exactly as the phone sent it ("[]" for an empty reply). That may be a
///   status word such as "401" in place of JSON. After a failure the sink is not called.
/// - An update sends the array `items` unchanged, each item's "Operator" telling the phone what to do with it, and puts
///   the phone's answer into `reply`.
/// - `ids` is [{"ID"}] and `files` is [{"ID","Path","Param"}], all texts. The empty text is an empty list; any other
///   that does not parse gives XErrorcode_BadJson, and nothing is sent.
/// - An import sends each local "Path" of `files` to the phone as "ID", and fills `imported` with the items that the
///   phone made. It stops at a file that the phone refuses (XErrorcode_Unauthorized, XErrorcode_Failure), goes on past
///   one that does not get through, and returns 0 only if all arrived. It reports (files, file number, that file's
///   "Param", bytes in all, bytes sent).
/// - A media deletion removes each item "ID" at the phone path "Path", and stops at the first failure or refusal.
/// - `cancel` may be null. Set `*cancel` to 1 from any thread to stop. An import only hands it to each upload, and so
///   ends with the transport error that the host's service gives for a cancelled transfer.
/// - A thumbnail, cover or icon is written as the phone sent it, an empty one as an empty file. A status word in its
///   place leaves the file as it was, and none if there was none; after a transport failure the file may hold a part
///   of it. An existing file is replaced from beside it, so its folder must be writable.
class IKorvexDevice {
public:
    using ListSink = boost::shared_ptr<IGetInfoListCallback>;
    using ProgressSink = boost::shared_ptr<IProgressCallback>;

    // ---- 0 to 7: identity and connection

    /// Replaces the HTTP service that the monitor handed on.
    virtual void SetNetAccessEvent(boost::shared_ptr<INetAccessEvent> service) = 0;
    /// 32 hexadecimal digits, new with every pairing. The phone's lasting id is "SerialNum" of GetDeviceInfo.
    virtual void GetIdentify(std::string& id) = 0;
    virtual void GetConnectMode(Korvex_ConnectMode& mode) = 0;
    virtual void GetPlatform(Korvex_DevicePlatform& platform) = 0;

    /// Makes the companion application reachable; call it before any request.
    ///
    /// Wi-Fi: sends the two start commands, or returns XErrorcode_ServiceUnreachable or XErrorcode_HttpUnreachable.
    ///
    /// USB: takes the phone that this device already knows, from USB discovery or from its own earlier connection,
    /// and never another; a device that knows none takes the first phone on the cable that is ready, and keeps to it
    /// from then on. That phone is looked for three times: XErrorcode_NoPhone if it is not listed, or none is, and
    /// XErrorcode_DeviceOffline if it is listed but not ready (offline or not allowed). Installs Resources/pendrel.apk
    /// of the working directory if the companion is missing or older than ApkVersion under [Korvex] in Korvex.ini; that
    /// counts as done only when the package manager's verdict line is "Success" (else XErrorcode_InstallRefused or
    /// XErrorcode_NoPhone). Then starts it (XErrorcode_StartFailed if the phone mentions an error, on its output or on
    /// its error stream) and forwards its ports: a local port that is taken is replaced by the next, up to a hundred
    /// times; a forward refused otherwise gives XErrorcode_DeviceOffline for a phone that is offline or not allowed,
    /// and XErrorcode_Failure for any other reason or when no port could be had. That takes seconds, and reports
    /// (4, step, `text`, 0, 0) for the steps 1, 3 and 4.
    /// Here and wherever the debug bridge is used, its server Tavrosd is started from the working directory if none
    /// answers, and the phone's shell commands read the process's standard input.
    virtual XErrorcode ConnectToDevice(ProgressSink progress, std::string& text) = 0;

    /// Fills the phone's serial number; the empty text if the reply has none. `detail` is handed to the phone.
    /// A status word leaves `info` as it was.
    virtual XErrorcode GetDeviceInfo(bool detail, Korvex_DeviceInfo& info) = 0;
    /// Fills
    /// {"Brand","DeviceName","IMEI","IMSI","MAC","Model","PhoneNumber":[],"Port","Power","PreventiTunesAutoStart",
    /// "PrivateIP","Resolution","Root","SDKVersionID","SDKVersionName","SerialNum"} with the sizes "APKSize",
    /// "AudioSize","EBookSize","MemoryAvaSize","MemorySize","PicSize","SDAvaSize","SDSize","VideoSize", and remembers
    /// the name, chosen as by GetDeviceName, under the serial number; if that cannot be stored (a full disk, say), the
    /// result is still 0 and the remembered name stays as it was. If a remembered name cannot be read (another program
    /// keeps the file busy for longer than a moment), the result is still 0 and "DeviceName" is chosen as though that
    /// name were not there, but nothing is stored. Over USB "PrivateIP" and "Port" are the local end of the forward.
    /// Any other reply that is not JSON gives empty texts and zeros. A status word leaves `json`, the phone's lasting
    /// id and its remembered name as they were.
    virtual XErrorcode GetDeviceInfo(int detail, std::string& json) = 0;

    /// Says goodbye to the phone and ends its notices; a second call returns 0 and sends nothing. The phone's answer
    /// is not read: a status word gives 0. Until the next ConnectToDevice requests are still sent, but do not
    /// reconnect.
    virtual XErrorcode DisConnectDevice() = 0;

    // ---- 8 to 17: screen and name

    /// Wi-Fi: `image` receives the phone's reply. USB: `image` names the local PNG file to write, and the result is 0
    /// whatever happened, so name a file that does not exist yet and look for it.
    virtual XErrorcode GetScreenShortcut(std::string& image, ProgressSink, std::string&) = 0;
    /// Does nothing on Android; 0.
    virtual XErrorcode SetiTunesAutoStart(bool) = 0;
    /// Gives the phone a name of the user's own, kept on the desktop from one pairing to the next. One given before
    /// GetDeviceName or GetDeviceInfo(int, ...) has succeeded is kept that long once the latter has. Returns 0, or
    /// XErrorcode_Failure if the name could not be stored (a full disk, say), and then the earlier name stays.
    virtual XErrorcode SetDeviceName(std::string& name) = 0;
    /// The user's name for the phone, else its own, else brand and model, and 0; "android" and 0 if it does not
    /// answer. A user's name that cannot be read (the file kept busy) counts as none, and stays remembered. A status
    /// word is a refusal, as everywhere, and leaves `name` and the phone's lasting id as they were.
    virtual XErrorcode GetDeviceName(std::string& name) = 0;
    /// Does nothing on Android; 0.
    virtual XErrorcode ZipDirToOneFile(std::string&, std::string&) = 0;
    /// XErrorcode_Unsupported.
    virtual XErrorcode GetIos11NoteData(std::string&, const unsigned char*, int) = 0;
    /// `path` is a picture on the phone. XErrorcode_Unauthorized or XErrorcode_Failure if the phone refuses.
    virtual XErrorcode SetWallpaper(std::string& path) = 0;
    /// `kind` 121 asks whether the screen is mirrored: fills `reply`, and returns XErrorcode_MirrorRefused if it is
    /// not. Any other `kind` writes the mirrored picture, 360 pixels wide, to `localFile`, as a thumbnail is written.
    virtual XErrorcode GetMirrorScreenShort(std::string& localFile, std::string& reply, int kind) = 0;
    /// Does nothing on Android; 0.
    virtual XErrorcode GetBackSqlite(std::string&, std::string&, std::string&, std::string&, std::string&, std::string&,
                                     std::string&, std::string&, std::string&) = 0;
    /// Empty on Android.
    virtual boost::shared_ptr<IKorvexBackup> GetBackupInstance() = 0;

    // ---- 18 to 23: backup, battery, files

    /// Copies the phone's photos, videos, music, ringtones, contacts, messages, calls, bookmarks and the user's
    /// applications into `folder`, creating it if need be. Returns 0 only if everything was saved, XErrorcode_Cancelled
    /// if cancelled. Each list is written once its content is known, and only if the phone sent it, an album list only
    /// if all its albums' files arrived, so a run that dies on the way, or does not get a list whole, leaves that list
    /// as an earlier backup left it, or none; in a folder without one, a list that came but cannot be read whole is
    /// kept all the same, and a restore takes it for damage. The list of applications names each of the user's
    /// applications in the phone's whole list, also one whose package did not arrive. In a folder that holds an earlier
    /// backup, lists and packages are replaced, each only by a complete new one, and media files are added beside the
    /// old ones as "name (1).jpg". A list that the phone sends over several lines is stored on one line if it is one
    /// JSON value, else as it came. A list counts as saved only if a restore will read all of it: each stored line one
    /// array of objects, or blank. The lists that the backup walks itself, stored (the album lists) or not (each
    /// album's items, the applications), are read as a restore reads a stored list: the array of every line. Line feeds
    /// and white space that end a reply add no list. Music albums that come as more than one list, or that cannot be
    /// made one text with the ringtone album, are a failure: their stored list is one of our own, made from the first,
    /// with the ringtone album added. A music-album reply that is empty or blank lists no albums, and the ringtones are
    /// saved all the same. Reports (6, phase, `user`, 100, percent); `user` is never read.
    virtual XErrorcode Backup(std::string& folder, ProgressSink progress, int* cancel, void* user) = 0;
    /// Adds all that the backup in `folder` holds to the phone; `what` is not read. The photos of every album go into
    /// the phone's first photo album, and likewise the videos. Every media file down to 128 folder levels, and every
    /// package, is sent, also one that no list names, as a backup that failed on the way leaves it, and each album
    /// folder once; the music of a folder that no list names goes into the album of the folder's path. Goes on past a
    /// step that fails or a damaged list, and returns 0 only if there was neither; XErrorcode_BackupNotLoaded, with
    /// nothing sent, if the folder cannot be read. A list is damaged by a line that is neither blank nor a JSON array,
    /// an element that is not a JSON object, or what follows a line's list, none of which is sent, and by its absence,
    /// as every backup that succeeds writes each list. It cannot be cancelled. Reports (5, phase, `user`, 100,
    /// percent); `user` is never read.
    virtual XErrorcode Restore(std::string& folder, std::string& what, ProgressSink progress, void* user) = 0;
    /// {"Msg":"RestartDevice"} reboots a phone that is connected over USB, and returns 0 whatever happened. Any other
    /// `command` gives XErrorcode_Unsupported or XErrorcode_BadJson. `reply` is emptied.
    virtual XErrorcode DeviceInvoke(std::string& command, std::string& reply) = 0;
    /// Fills {"BatterySerialNumber","BootVoltage","ChargeState","CurrentCapacity","CycleCount","DesignCapacity",
    /// "InstantAm","LifeTime","MaxCapacity","Power","RawPower","Temperature","UpdateTime","Voltage"}, in percent,
    /// degrees Celsius, volts and seconds since 2001 in local time. A reply that is not JSON is handed on as it came,
    /// except a status word, which leaves `json` as it was.
    virtual XErrorcode GetBatteryState(std::string& json) = 0;
    /// Fills {"BackupDate","DeviceName","Directory","Encrypt","OSVer","Platform","Size"} without asking the phone.
    /// XErrorcode_BackupNotLoaded if the folder cannot be read.
    virtual XErrorcode GetBackupInfo(std::string& folder, std::string& json) = 0;
    /// A new handle to the phone's storage; `name` is not read.
    virtual boost::shared_ptr<IKorvexFileSystem> GetFileSystemInstance(const std::string& name) = 0;

    // ---- 24 to 39: personal data
    //
    // message   {"Content","Date","ID","MsgType","Operator","Phone","Read","ShowName"}
    // call      {"Date","Duration","ID","Number","Operator","ShowName","Type"}
    // bookmark  {"BookMark","ID","Operator","ParentID","Position","Title","WebSite"}
    // note      {"Author","Content","ContentType","CreateTime","ID","ModifyTime","Operator","Subject"}
    // contact   {"AcountName","Company","Department","FirstName","ID","Job","LastName","MiddleName","NickerName",
    //            "Note","Operator","Photo","UpdateHead"}, the arrays "Email","Event","IM","Phone","Website" of
    //            {"ID","Label","LabelType","Name","Operator"}, the array "Group", and the array "Address" of
    //            {"City","Country","CountryCode","ID","Label","LabelType","Operator","PostalCode","State","Street"}

    virtual XErrorcode GetSMS(ListSink sink, ProgressSink, std::string& userText) = 0;
    virtual XErrorcode UpdateSMS(std::string& items, ProgressSink, std::string&, std::string& reply) = 0;
    /// XErrorcode_Unauthorized or XErrorcode_Failure if the phone refuses, as for DeleteNotes and DeleteCallhistroy.
    virtual XErrorcode DeleteSMS(std::string& ids) = 0;
    virtual XErrorcode GetCallhistroy(ListSink sink, std::string& userText, ProgressSink) = 0;
    /// An empty reply is delivered as the empty text.
    virtual XErrorcode GetBookmark(ListSink sink, std::string& userText) = 0;
    virtual XErrorcode UpdateBookmark(std::string& items, ProgressSink, std::string&, std::string& reply) = 0;
    /// Returns 0 and delivers nothing: the phone does not list its notes.
    virtual XErrorcode GetNotes(ListSink, ProgressSink, std::string&) = 0;
    virtual XErrorcode UpdateNotes(std::string& items, ProgressSink, std::string&, std::string& reply) = 0;
    virtual XErrorcode DeleteNotes(std::string& ids) = 0;
    /// Fills [{"AlbumID","AlbumName"}]. A reply that is not JSON is handed on as it came, and JSON that is no array
    /// gives []. A status word leaves `groups` as it was.
    virtual XErrorcode GetContactGroup(std::string& groups) = 0;
    virtual XErrorcode GetContact(ListSink sink, std::string& userText) = 0;
    /// The same list as GetContact; finding the duplicates is up to the host.
    virtual XErrorcode GetRepeatedContact(ListSink sink, std::string& userText) = 0;
    /// `changes` is [{"AlbumID","AlbumName","Operator"}]; `groups` is filled as by GetContactGroup.
    virtual XErrorcode UpdateContactGroup(std::string& changes, std::string& groups) = 0;
    /// Reports (contacts, contacts, `userText`, 0, 0) once if `items` parses, also after a failure.
    virtual XErrorcode UpdateContact(std::string& items, ProgressSink progress, std::string& userText,
                                     std::string& reply) = 0;
    virtual XErrorcode UpdateCallhistroy(std::string& items, ProgressSink, std::string&, std::string& reply) = 0;
    virtual XErrorcode DeleteCallhistroy(std::string& ids) = 0;

    // ---- 40 to 44: applications

    /// Lists {"APPPath","AppType","Location","PackageName","ShareDocument","ShowName","Size","Ver","Vercode"}.
    virtual XErrorcode GetApp(int, ListSink sink, std::string& userText) = 0;
    /// Writes the icon of `package` to `localFile`.
    virtual XErrorcode GetAPPIcon(std::string& package, int width, std::string& localFile) = 0;
    /// XErrorcode_Unsupported.
    virtual XErrorcode UninstallApp(std::string&, ProgressSink) = 0;
    /// An import of package files that cannot be cancelled. `imported` is emptied.
    virtual XErrorcode InstallApp(std::string& files, ProgressSink progress, std::string& imported) = 0;
    /// XErrorcode_Unsupported.
    virtual XErrorcode BackupApp(std::string&, int, ProgressSink, int*) = 0;

    // ---- 45 to 48: e-books
    //
    // Every media item has {"ID","Path","ShowName","Size"}. The album operations fill `albums` with the phone's
    // [{"AlbumID","AlbumName","CanImport","Count"}].

    virtual XErrorcode GetEBook(std::string& albumId, ListSink sink, std::string& userText) = 0;
    virtual XErrorcode GetEBookAlbum(std::string& albums) = 0;
    virtual XErrorcode ImportEBook(std::string& files, std::string& albumId, ProgressSink progress, int* cancel,
                                   std::string& imported) = 0;
    virtual XErrorcode DeleteEBook(std::string& files) = 0;

    // ---- 49 to 53: acting on the phone

    /// Has the phone send the text message `content` to `numbers`, under the host's own `messageId`.
    /// XErrorcode_Unauthorized or XErrorcode_Failure if the phone refuses, as for Call and SetRingtone.
    virtual XErrorcode SendMsg(std::string& numbers, std::string& content, std::string& messageId) = 0;
    /// Has the phone dial `number`.
    virtual XErrorcode Call(std::string& number) = 0;
    /// `id` is the "ID" of a song or ringtone on the phone.
    virtual XErrorcode SetRingtone(std::string& id, Korvex_RingtoneMode mode) = 0;
    /// Reinstalls `package` on the memory card if `toCard` is 1, else in internal storage. Returns 0 only if a line of
    /// the package manager's output says "Success" alone, white space and letter case aside; otherwise the code of the
    /// failure text that it holds (from "Moving an application", or XErrorcode_DeviceOffline), else
    /// XErrorcode_Failure. A phone that is not connected over USB gives XErrorcode_AppNotInstalled.
    virtual XErrorcode MoveApp(std::string& package, int toCard) = 0;
    /// The phone's own list of its storage roots. An empty reply leaves `roots` as it was.
    virtual XErrorcode GetRootDirectory(std::string& roots) = 0;

    // ---- 54 to 65: music and voice memos

    /// Adds a last album, "1000", that stands for the ringtones, unless the phone's reply is empty. A reply that is no
    /// array gives that album alone, or "null" if it is not JSON. A status word in place of the albums or of the
    /// ringtones leaves `albums` as it was. So do albums that can be read one by one but are nested too deep to take
    /// the ringtone album: they give XErrorcode_Failure, once the ringtones have come.
    virtual XErrorcode GetMusicAlbum(std::string& albums) = 0;
    /// XErrorcode_Unsupported, as are the next two.
    virtual XErrorcode AddMusicAlbum(std::string&, std::string&) = 0;
    virtual XErrorcode DeleteMusicAlbum(std::string&) = 0;
    virtual XErrorcode UpdateMusicAlbum(std::string&, std::string&) = 0;
    /// Writes the cover of the item `id` at the phone path `path` to `localFile`.
    virtual XErrorcode GetMusicShortcut(std::string& id, int width, std::string& localFile, std::string& path) = 0;
    virtual XErrorcode ImportMusic(std::string& files, std::string& albumId, ProgressSink progress, int* cancel,
                                   std::string& imported) = 0;
    virtual XErrorcode DeleteMusic(std::string& files) = 0;
    /// Up to `limit` (-1: all) songs from `start` on, of whatever album. They add {"Album","Artist","Duration"}.
    virtual XErrorcode GetMusic(std::string&, int start, int limit, ListSink sink, std::string& userText) = 0;
    /// Does nothing on Android; 0.
    virtual XErrorcode AddMusicToPlayList(std::string&, std::string&) = 0;
    virtual XErrorcode GetVoiceMemo(ListSink sink, std::string& userText) = 0;
    /// An import that cannot be cancelled.
    virtual XErrorcode AddVoiceMemo(std::string& files, ProgressSink progress, std::string& imported) = 0;
    virtual XErrorcode DeleteVoiceMemo(std::string& files) = 0;

    // ---- 66 to 76: videos and ringtones

    /// Up to `limit` (-1: all) videos from `start` on. They add {"CreateTime","Duration","ModifyTime"}.
    virtual XErrorcode GetVideo(std::string& albumId, int start, int limit, ListSink sink, std::string& userText) = 0;
    virtual XErrorcode GetVideoAlbum(std::string& albums) = 0;
    /// Does nothing on Android; 0, as does the next.
    virtual XErrorcode AddVideoAlbum(std::string&, std::string&) = 0;
    virtual XErrorcode DeleteVideoAlbum(std::string&) = 0;
    /// XErrorcode_Unsupported.
    virtual XErrorcode UpdateVideoAlbum(std::string&, std::string&) = 0;
    /// Writes the thumbnail of the item `id` at the phone path `path` to `localFile`.
    virtual XErrorcode GetVideoShortcut(std::string& id, int width, std::string& localFile, std::string& path) = 0;
    virtual XErrorcode ImportVideo(std::string& files, std::string& albumId, ProgressSink progress, int* cancel,
                                   std::string& imported) = 0;
    virtual XErrorcode DeleteVideo(std::string& files) = 0;
    virtual XErrorcode GetRingtone(ListSink sink, std::string& userText) = 0;
    virtual XErrorcode ImportRingtone(std::string& files, ProgressSink progress, int* cancel,
                                      std::string& imported) = 0;
    virtual XErrorcode DeleteRingtone(std::string& files) = 0;

    // ---- 77 to 86: photos

    virtual XErrorcode GetPhotoAlbum(std::string& albums) = 0;
    /// Does nothing on Android; 0, as do the next two.
    virtual XErrorcode AddPhotoAlbum(std::string&, std::string&) = 0;
    virtual XErrorcode DeletePhotoAlbum(std::string&) = 0;
    virtual XErrorcode UpdatePhotoAlbum(std::string&, std::string&) = 0;
    /// Writes the thumbnail of the item `id` at the phone path `path` to `localFile`.
    virtual XErrorcode GetPhotoShortcut(std::string& id, int width, std::string& localFile, std::string& path) = 0;
    virtual XErrorcode ImportPhoto(std::string& files, std::string& albumId, ProgressSink progress, int* cancel,
                                   std::string& imported) = 0;
    /// Up to `limit` (-1: all) photos from `start` on. They add {"CreateTime","ModifyTime"}.
    virtual XErrorcode GetPhoto(std::string& albumId, int start, int limit, ListSink sink, std::string& userText) = 0;
    virtual XErrorcode DeletePhoto(std::string& files) = 0;
    /// Fills `url` with the address at which the phone streams the item at `path`. Sends nothing; returns 0.
    virtual XErrorcode GetMediaPlayUrl(std::string& url, const std::string& path) = 0;
    /// Does nothing on Android.
    virtual void HEIC2JPEG(std::string, std::string) = 0;

protected:
    ~IKorvexDevice() = default;
};

/// Slots 87 to 91, which every device of this add-in has. Reach them with AsAndroidDevice.
class IKorvexAndroidDevice : public IKorvexDevice {
public:
    /// As GetIdentify; returns 0.
    virtual XErrorcode GetDeviceIdentify(std::string& id) = 0;
    /// Does nothing; 0.
    virtual XErrorcode UnInit() = 0;
    /// Starts "package/activity" on a phone that is connected over USB. Returns 0 whatever happened.
    virtual XErrorcode StartApp(std::string& component) = 0;

    /// Keeps one request to the phone open, on a thread of the device's own, and tells `sink` of DeviceChange_Removed
    /// when the phone says goodbye. The thread keeps the device alive, and the device keeps `sink`. The thread ends
    /// with the goodbye, silently when its request fails, or at the first answer after DisConnectDevice.
    ///
    /// Called again, it waits until the open request has been answered and starts afresh. Returns 0, or
    /// XErrorcode_Failure if the thread cannot be started.
    virtual XErrorcode RegisterAutoNotifyEvent(boost::shared_ptr<IKorvexDeviceEvent> sink) = 0;

    /// Does nothing on Android; 0.
    virtual XErrorcode SetDeviceCode(std::string) = 0;

protected:
    ~IKorvexAndroidDevice() = default;
};

/// `device` must have been announced by this add-in.
inline boost::shared_ptr<IKorvexAndroidDevice> AsAndroidDevice(const boost::shared_ptr<IKorvexDevice>& device)
{
    return boost::static_pointer_cast<IKorvexAndroidDevice>(device);
}
