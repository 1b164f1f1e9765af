#pragma once

#include "records/ItemRecords.h"

#include <boost/make_shared.hpp>

/// Hands `use` a new record of the class that describes files of a MediaFileType. Applications have no such class, and
/// `use` is then not called.
template <class Use>
void WithNewRecord(int type, Use use)
{
    switch (type) {
    case MediaFileType_File:
        return use(boost::make_shared<Korvex_FileInfo>());
    case MediaFileType_EBook:
        return use(boost::make_shared<Korvex_EBook>());
    case MediaFileType_Photo:
        return use(boost::make_shared<Korvex_PhotoInfo>());
    case MediaFileType_Video:
        return use(boost::make_shared<Korvex_VideoInfo>());
    case MediaFileType_Music:
        return use(boost::make_shared<Korvex_MusicInfo>());
    case MediaFileType_Ringtone:
        return use(boost::make_shared<Korvex_RingtoneInfo>());
    case MediaFileType_VoiceMemo:
        return use(boost::make_shared<KorvexVoiceMemo>());
    default:
        return;
    }
}
