#pragma once

// What the media operations and the backup both ask of the phone.

#include <string>
#include <string_view>

/// The limit that asks for every item.
constexpr int kNoLimit = -1;

/// The music album that stands for the ringtones. The phone itself has none with this id.
constexpr std::string_view kRingtoneAlbumId = "1000";

/// For the photos or videos of one album.
std::string AlbumPageArgument(const std::string& albumId, int start, int limit);

// Both are arguments of CommandType_GetMusic.
std::string MusicPageArgument(int start, int limit);
std::string RingtonePageArgument(int start, int limit);
