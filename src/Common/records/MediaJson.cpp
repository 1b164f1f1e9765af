#include "AppUtil.h"
#include "TimeCovert.h"
#include "records/JsonCovert.h"
#include "records/RecordKeys.h"

using namespace records;

namespace {

struct Rotation {
    int orientation;
    int degrees;
};

constexpr Rotation kRotations[] = {{1, 0}, {3, 180}, {6, 90}, {8, 270}};

Json::Value RotationOf(const Korvex_PhotoInfo& photo)
{
    for (const Rotation& rotation : kRotations)
        if (rotation.orientation == photo.Orientation)
            return rotation.degrees;
    return Json::nullValue;
}

Json::Value MemoPath(const KorvexVoiceMemo& memo)
{
    constexpr int kMostRemovals = 1000;
    return CAppUtil::Replace(memo.Path, "/var/mobile/Media", "", kMostRemovals);
}

Json::Value MemoSeconds(const KorvexVoiceMemo& memo)
{
    return json::truncated<int>(memo.Duration);
}

constexpr Key kSizeKey{"Size", &Korvex_MediaBase::Size};
constexpr Key kPathKey{"Path", &Korvex_MediaBase::Path};
constexpr Table kMediaKeys{kIdKey, kShowNameKey, kPathKey, kSizeKey, Key{"Exist", &Korvex_BaseItem::Exist}};

constexpr Table kPhotoKeys{
    kMediaKeys,
    Key{"CreateTime", &Korvex_PhotoInfo::CreateTime},
    Key{"ModifyTime", &Korvex_PhotoInfo::ModifyTime},
    Key{"Width", &Korvex_PhotoInfo::Width, Use::WriteOnly},
    Key{"Height", &Korvex_PhotoInfo::Height, Use::WriteOnly},
    Key{"Duration", &Korvex_PhotoInfo::Duration, Use::WriteOnly},
    Computed{"Rotation", RotationOf},
};

constexpr Table kVideoKeys{
    kMediaKeys,
    Key{"CreateTime", &Korvex_VideoInfo::CreateTime},
    Key{"ModifyTime", &Korvex_VideoInfo::ModifyTime},
    Key{"Duration", &Korvex_VideoInfo::Duration},
};

constexpr Table kMusicKeys{
    kMediaKeys,
    Key{"Album", &Korvex_MusicInfo::Album},
    Key{"Artist", &Korvex_MusicInfo::Artist},
    Key{"Duration", &Korvex_MusicInfo::Duration},
};

constexpr Table kRingtoneKeys{
    kMusicKeys,
    Key{"AudioType", &Korvex_MusicInfo::AudioType},
};

constexpr Table kEBookKeys{
    kMediaKeys,
    Key{"ModifyTime", &Korvex_EBook::ModifyTime},
    Computed{"RootDirectoryType", [](const Korvex_EBook&) { return "USER"; }},
};

constexpr Table kFileKeys{
    kShowNameKey,
    kPathKey,
    kSizeKey,
    Key{"ModifyTime", &Korvex_FileInfo::ModifyTime},
    Key{"FileType", &Korvex_FileInfo::FileType},
};

constexpr Table kMemoKeys{
    kIdKey,
    kShowNameKey,
    kSizeKey,
    WrittenAs{kPathKey, MemoPath},
    WrittenAs{Key{"Duration", &KorvexVoiceMemo::Duration}, MemoSeconds},
};

constexpr const char* kCanDeleteAlbum = "CanDeleteAlbum";

constexpr Table kAlbumKeys{
    kAlbumNameKeys,
    Key{"Count", &Korvex_PhotoAlbum::Count},
    Key{"CanImport", &Korvex_PhotoAlbum::CanImport},
    Key{"CanDeleteChild", &Korvex_PhotoAlbum::CanDeleteChild, Use::WriteOnly},
    Key{kCanDeleteAlbum, &Korvex_BaseItem::CanDelete, Use::WriteOnly},
};

constexpr Table kAlbumAsPhotoKeys{
    kAlbumNameKeys,
    Key{kCanDeleteAlbum, &Korvex_BaseItem::CanDelete},
};

} // namespace

bool CJsonConvert::JsonConvert(const std::string& text, boost::shared_ptr<Korvex_PhotoInfo>& photo)
{
    return ReadText(kPhotoKeys, text, *photo);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_PhotoInfo>& photos, std::string& text)
{
    WriteList(kPhotoKeys, photos, text);
}

void CJsonConvert::JsonConvert_2(const std::string& text, RecordList<Korvex_PhotoInfo>& albums)
{
    ReadList(kAlbumAsPhotoKeys, text, albums);
}

bool CJsonConvert::JsonConvert(const std::string& text, boost::shared_ptr<Korvex_VideoInfo>& video)
{
    return ReadText(kVideoKeys, text, *video);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_VideoInfo>& videos, std::string& text)
{
    WriteList(kVideoKeys, videos, text);
}

bool CJsonConvert::JsonConvert(const std::string& text, boost::shared_ptr<Korvex_MusicInfo>& track)
{
    return ReadText(kMusicKeys, text, *track);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_MusicInfo>& tracks, std::string& text)
{
    WriteList(kMusicKeys, tracks, text);
}

bool CJsonConvert::JsonConvert(const std::string& text, boost::shared_ptr<Korvex_RingtoneInfo>& ringtone)
{
    return ReadText(kRingtoneKeys, text, *ringtone);
}

void CJsonConvert::JsonConvert(const boost::shared_ptr<Korvex_RingtoneInfo>& ringtone, std::string& text)
{
    text = ToText(kRingtoneKeys, *ringtone);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_RingtoneInfo>& ringtones, std::string& text)
{
    WriteList(kRingtoneKeys, ringtones, text);
}

bool CJsonConvert::JsonConvert(const std::string& text, boost::shared_ptr<Korvex_EBook>& book)
{
    return ReadText(kEBookKeys, text, *book);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_EBook>& books, std::string& text)
{
    WriteList(kEBookKeys, books, text);
}

bool CJsonConvert::JsonConvert(const std::string& text, boost::shared_ptr<Korvex_FileInfo>& file)
{
    return ReadText(kFileKeys, text, *file);
}

void CJsonConvert::JsonConvert(const boost::shared_ptr<Korvex_FileInfo>& file, std::string& text)
{
    text = ToText(kFileKeys, *file);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_FileInfo>& files, std::string& text)
{
    WriteList(kFileKeys, files, text);
}

bool CJsonConvert::JsonConvert(const std::string& text, boost::shared_ptr<KorvexVoiceMemo>& memo)
{
    if (!ReadText(kMemoKeys, text, *memo))
        return false;
    memo->Date = CTimeCovert::CurrentTimeToiTunesTimeSpan_2001(0);
    return true;
}

void CJsonConvert::JsonConvert(const RecordList<KorvexVoiceMemo>& memos, std::string& text, double timeZone)
{
    const auto date = [timeZone](const KorvexVoiceMemo& memo) {
        return CTimeCovert::iTunesTimeSpanToString_2001(memo.Date, json::truncated<int>(timeZone));
    };
    WriteList(Table{kMemoKeys, Computed{"Date", date}}, memos, text);
}

void CJsonConvert::JsonConvert(const std::string& text, RecordList<Korvex_PhotoAlbum>& albums, Korvex_OperationType op,
                               std::size_t* skipped)
{
    ReadList(kAlbumKeys, text, albums, op, skipped);
}

void CJsonConvert::JsonConvert(const boost::shared_ptr<Korvex_PhotoAlbum>& album, std::string& text)
{
    text = ToText(kAlbumKeys, *album);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_PhotoAlbum>& albums, std::string& text)
{
    WriteList(kAlbumKeys, albums, text);
}
