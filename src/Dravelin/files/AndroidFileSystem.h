#pragma once

#include "files/PendingFile.h"
#include "records/DeviceRecords.h"

#include <korvex/Errorcode.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <string>

class CKorvexAndroidDevice;

/// What a download that does not get through leaves at its destination.
enum class Unfinished {
    Removed, ///< The destination as it was.
    Kept,    ///< Whatever the host wrote there.
};

/// Has `download` write the file for `destination` at the path that it is given, and judges what arrived. A status word
/// that arrives in place of the file is the result, and leaves the destination as it was; `announcedSize`, the file's
/// size as the phone gave it (0 if unknown), tells that from a file with the same content. A download that succeeds
/// with nothing written is an empty file. An existing file is replaced from beside it.
XErrorcode DownloadInto(const std::string& destination, std::uint64_t announcedSize, PendingFile::Growth growth,
                        Unfinished unfinished, const std::function<XErrorcode(const std::string& path)>& download);

/// Operations on one file of a phone at a time. The device must outlive this. Transfers never reconnect.
class CAndroidFileSystem {
public:
    explicit CAndroidFileSystem(CKorvexAndroidDevice* device) : m_device(device) {}

    /// A download that fails leaves the destination as it was. So does a status word that arrives in place of the
    /// file; `announcedSize`, the file's size as the phone gave it, tells that from a file with the same content.
    XErrorcode CopyFileToComputer(boost::shared_ptr<CopyFileParam>& job, std::uint64_t announcedSize = 0,
                                  PendingFile::Growth growth = PendingFile::Growth::InPlace);

    /// A refusal by the phone comes before a transport error, which it may have caused.
    XErrorcode CopyFileToDevice(boost::shared_ptr<CopyFileParam>& job);

    XErrorcode DeleteFile(MediaFileType type, std::string id, const std::string& path);
    XErrorcode DeleteDir(const std::string& path);

    /// False also if the phone cannot be asked.
    bool FileExist(const std::string& path);

    /// A reply that is not JSON gives a record at its defaults. A word of refusal is the result, and leaves `out` as it
    /// was.
    XErrorcode GetFileInfo(const std::string& path, Korvex_FileInfo& out);

    /// The phone has one request for both.
    XErrorcode CreateDir(const std::string& path);
    XErrorcode CreateDirTree(const std::string& path);

private:
    CKorvexAndroidDevice* m_device;
};
