#pragma once

#include <korvex/Errorcode.h>
#include <korvex/Export.h>
#include <korvex/HostServices.h>
#include <korvex/Types.h>

#include <boost/shared_ptr.hpp>

#include <string>

/// The add-in: it pairs phones, announces each as a device, and reads backup folders.
///
/// A host calls CreateInstance, Init, RegisterSpecialNetAccess, then MonitorInvoke as often as it likes, and in the end
/// DestroyInstance. The order of the virtual operations is the binary contract; none of them throws.
class KORVEX_EXPORT IKorvexMonitorAddin {
public:
    /// A new monitor, or null for any type but InstanceType_Android. Throws only when memory runs out.
    static IKorvexMonitorAddin* CreateInstance(InstanceType type);

    /// Closes the pairing port, makes the announcements under way and those of the pairings still waiting (up to 32),
    /// and frees the monitor. Devices that the host still holds stay usable. Accepts null. Not to be called while
    /// another thread is inside the monitor.
    static void DestroyInstance(IKorvexMonitorAddin* addin);

    /// Starts listening for phones, which are announced to `sink`. Returns 0, even if no port was free.
    ///
    /// `mode` 1 serves the companion application com.vantiqo.dorvane and listens on port 12200; any other value serves
    /// com.vantiqo.plintra on 12100. If that port is taken the next five are tried. The first mode of a process fixes
    /// the companion and the ports. `dataDir` must exist: it holds the phones' names (Dravelin.db) and, if the host
    /// wants one, Korvex.ini.
    virtual XErrorcode Init(int mode, const std::string& dataDir, boost::shared_ptr<IKorvexDeviceEvent> sink) = 0;

    /// Says that the host is about to quit. Pairing goes on until DestroyInstance.
    virtual void UnInit() = 0;

    /// Returns 0: Init has already started listening.
    virtual XErrorcode StartListen() = 0;

    /// Runs the command that "Msg" names in the JSON object `request`, on the calling thread. `result` is written only
    /// by a backup command that succeeds. Returns XErrorcode_BadJson if `request` does not parse and
    /// XErrorcode_Unsupported for an unknown command.
    ///
    /// - "GenerateQRCode" {"SavePath","Width"}: writes the pairing code as a BMP of at most that width, without a
    ///   margin. XErrorcode_Unsupported if the image was not written.
    /// - "QRCodeConnect" {"Code"}: announces the phone whose address is that hexadecimal code (8 digits, or 4 for
    ///   192.168.x.y). A code that does not decode announces a phone on the USB cable. Returns 0 without waiting, or
    ///   XErrorcode_Failure if the pairing cannot be started: 32 pairings already wait for the sink, or no thread
    ///   could be started for them.
    ///
    /// The backup commands take {"Path"} and return XErrorcode_BackupUnreadable for a folder that cannot be read:
    /// - "GetAllBackupsInfo": [{"BackupDate","DeviceName","Directory","Encrypt","OSVer","Size"}], one for each backup
    ///   directly inside the folder.
    /// - "ParseBackupInfo": one such object, with "Platform", for a backup folder.
    /// - "ParseBackupViewInfo": a backup folder as a tree,
    ///   {"Files":[{"ModifyTime","PhonePath","RealPath","Size","Type"}],"Functions":{"Contact","SMS"}}.
    /// - "ParseContactBackupInfo", "ParseSMSBackupInfo", "ParseCallHisBackupInfo": the items of a backup's file
    ///   Contact, Message or CallHistory, as IKorvexDevice lists them; [] for a missing file. A line that is not JSON,
    ///   and an element that is not a JSON object, give no item.
    virtual XErrorcode MonitorInvoke(std::string& request, std::string& result) = 0;

    /// Returns 0 and keeps nothing.
    virtual XErrorcode RegisterMonitorEvent(boost::shared_ptr<IKorvexMonitorEvent> sink) = 0;

    /// Lends the HTTP service to every device announced from now on, so call it before a phone pairs. Returns 0.
    virtual XErrorcode RegisterSpecialNetAccess(boost::shared_ptr<INetAccessEvent> service) = 0;

    /// Does nothing on Android.
    virtual void GetDataFromPlist(std::string&, std::string&, std::string&) = 0;

    /// Returns XErrorcode_Unsupported: Android backups are not encrypted.
    virtual XErrorcode DecryptDataFromBackupDB(std::string&,
                                               unsigned char* (*&)(unsigned char*, int, std::string&, void*, int&),
                                               void*, boost::shared_ptr<IProgressCallback>, void*, int*) = 0;

protected:
    ~IKorvexMonitorAddin() = default;
};
