#pragma once

#include <korvex/Errorcode.h>
#include <korvex/HostServices.h>
#include <korvex/Types.h>

#include <boost/shared_ptr.hpp>

#include <string>

/// A phone's storage, from IKorvexDevice::GetFileSystemInstance. The handle keeps its device alive. Threads, results,
/// file lists and cancel flags are as IKorvexDevice describes them, and the order of the operations is the binary
/// contract.
///
/// A file entry is {"FileType","ModifyTime","Path","ShowName","Size"}.
class IKorvexFileSystem {
public:
    /// Creates the folder `name` in `parent`; `entry` receives its file entry. XErrorcode_Unauthorized or
    /// XErrorcode_Failure if the phone refuses.
    virtual XErrorcode CreateDir(std::string& parent, std::string& name, std::string& entry) = 0;

    /// `*type` is the "FileType" of GetFileInfo: 0 if the phone's reply is JSON that names none. A status word leaves
    /// it as it was.
    virtual XErrorcode GetFileType(std::string& path, Korvex_FileType* type) = 0;

    /// A status word is a refusal (XErrorcode_Unauthorized, XErrorcode_Failure) and leaves `entry` as it was; any other
    /// reply that is not JSON gives an entry whose texts are empty.
    virtual XErrorcode GetFileInfo(std::string& path, std::string& entry) = 0;

    /// The phone's own listing of a folder, and with a `deep` other than 0 of everything below it. An empty reply
    /// leaves `listing` as it was.
    virtual XErrorcode GetFileList(std::string& path, int deep, std::string& listing) = 0;

    /// XErrorcode_Unauthorized or XErrorcode_Failure if the phone refuses.
    virtual XErrorcode DeleteFile(std::string& path) = 0;

    /// An import of plain files: each local "Path" of `files` goes to its "ID" below `phoneFolder`. `entries` receives
    /// the file entries of those that arrived.
    virtual XErrorcode CopyFileToDevice(std::string& files, std::string& phoneFolder, std::string& entries, int* cancel,
                                        boost::shared_ptr<IProgressCallback> progress) = 0;

    /// Copies each phone "Path" of `files` to the local file "ID". Goes on past a file that fails, and returns 0 only
    /// if all were copied; XErrorcode_Cancelled if cancelled. Reports progress like an import, after a first pass that
    /// asks for the sizes and, from the 501st file on, reports (files, file number, "Param", files, file number).
    ///
    /// A copy that fails, or for which the phone sends a status word, leaves no file. An existing file is replaced only
    /// by a complete copy, which grows beside it, so its folder must be writable. An empty phone file is an empty local
    /// file, also when the host's service writes none for an empty body.
    virtual XErrorcode CopyFileToLocal(std::string& files, int* cancel,
                                       boost::shared_ptr<IProgressCallback> progress) = 0;

protected:
    ~IKorvexFileSystem() = default;
};
