#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <list>
#include <string>

/// What a walk reports.
enum EnumType : int {
    EnumType_File = 1,
    EnumType_Folder = 2,
    EnumType_All = EnumType_File | EnumType_Folder,
};

struct FileEnumInfo {
    std::string path;       ///< Begins with the exact text of the starting folder.
    std::uint64_t size = 0; ///< 0 for a folder.
    int type = 0;           ///< EnumType_File or EnumType_Folder.
};

using FileEnumList = std::list<boost::shared_ptr<FileEnumInfo>>;

class CXFileSystem {
public:
    /// Appends the regular files and folders below `folder` to `out`, unsorted, each folder just before what it holds,
    /// and adds the reported files' sizes to `*total` unless that is null. Links are followed. The folder's own
    /// entries are at `depth`, usually 1, and nothing deeper than `maxDepth` is listed.
    /// Stops with false at the first thing that cannot be read, and where links lead round in circles that multiply;
    /// what was found until then stays.
    static bool RecurseEnumFilePathEx(EnumType flags, std::string folder, int depth, int maxDepth, FileEnumList& out,
                                      long long* total);

    /// A fresh path in the temporary folder. Nothing is created.
    static std::string GetTmpFile();

    /// Creates a fresh folder in the temporary folder, or throws std::filesystem::filesystem_error.
    static std::string GetTmpDir();
};
