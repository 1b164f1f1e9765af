#pragma once

#include "files/AndroidFileSystem.h"

/// Sends each entry's local Path to the phone as its ID, in a job like `model`. Stops at a file that the phone refuses,
/// goes on past one that does not get through, and gives 0 only if all arrived.
///
/// Appends the phone's record of each that did to `arrived`. Null saves reading the replies.
XErrorcode UploadAll(CAndroidFileSystem files, const CopyFileParam& model, const RecordList<CommonPathParam>& entries,
                     RecordList<Korvex_MediaBase>* arrived);
