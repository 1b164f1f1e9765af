#pragma once

// The vocabulary that the desktop shares with the companion application on the phone.

#include <korvex/Errorcode.h>

#include <cstddef>
#include <string_view>

/// The "type" of a request, of a start command and of the pairing notice.
enum CommandType : int {
    CommandType_GetScreenShortcut = 10,
    CommandType_GetBatteryState = 11,
    CommandType_GetApp = 13,
    CommandType_GetMusic = 14,
    CommandType_GetVideo = 15,
    CommandType_GetEBook = 16,
    CommandType_GetPhoto = 17,
    CommandType_GetContact = 20,
    CommandType_GetRootDirectory = 21,
    CommandType_GetFileList = 22,
    CommandType_DeleteFile = 23,
    CommandType_CreateDir = 24,
    CommandType_FileExist = 25,
    CommandType_UploadFile = 26,
    CommandType_DownloadFile = 27,
    CommandType_GetEBookAlbum = 28,
    CommandType_SetWallpaper = 30,
    CommandType_SetRingtone = 31,
    CommandType_UpdateContact = 33,
    CommandType_GetPhotoShortcut = 35,
    CommandType_UpdateNotes = 37,
    CommandType_GetFileInfo = 38,
    CommandType_GetContactGroup = 39,
    CommandType_GetBasicInfo = 40,
    CommandType_GetSMS = 41,
    CommandType_DeleteSMS = 42,
    CommandType_QRCodeConnect = 44,
    CommandType_UpdateSMS = 45,
    CommandType_GetCallhistroy = 46,
    CommandType_UpdateCallhistroy = 47,
    CommandType_UpdateContactGroup = 52,
    CommandType_GetBookmark = 54,
    CommandType_DeleteCallhistroy = 61,
    CommandType_UpdateBookmark = 62,
    CommandType_DeleteNotes = 64,
    CommandType_GetPhotoAlbum = 67,
    CommandType_GetVideoAlbum = 68,
    CommandType_GetMusicAlbum = 69,
    CommandType_GetVoiceMemo = 70,
    CommandType_DisConnectFromLocal = 100,
    CommandType_GetAPPIcon = 101,
    CommandType_GetVideoShortcut = 102,
    CommandType_GetMusicShortcut = 103,
    CommandType_Call = 105,
    CommandType_SendMsg = 106,
    CommandType_StartMobileService = 107,
    CommandType_Heartbeat = 120,
    CommandType_GetMirrorScreenInfo = 121,
    CommandType_GetMirrorScreenShort = 122,
};

// The status words that the phone may answer in place of JSON.
constexpr std::string_view kReplyDone = "1";
constexpr std::string_view kReplyRefused = "400";
constexpr std::string_view kReplyUnauthorized = "401";
constexpr std::string_view kReplyBadRequest = "BAD REQUEST";

enum class StatusWord {
    None,
    Done,
    Refused,
    Unauthorized,
    BadRequest,
};

/// What may surround a status word: the phone ends some with a line feed, or CR LF.
constexpr std::string_view kSpaceAroundWords = " \t\n\v\f\r";
constexpr std::size_t kLongestStatusWord = kReplyBadRequest.size();

/// Which status word `reply` is, with any white space around it; None for any other reply. Only the ends of a reply
/// are read, so a long list costs nothing.
constexpr StatusWord StatusWordIn(std::string_view reply)
{
    const std::size_t first = reply.find_first_not_of(kSpaceAroundWords);
    if (first == std::string_view::npos)
        return StatusWord::None;
    const std::string_view word = reply.substr(first, reply.find_last_not_of(kSpaceAroundWords) - first + 1);
    if (word.size() > kLongestStatusWord)
        return StatusWord::None;
    if (word == kReplyDone)
        return StatusWord::Done;
    if (word == kReplyRefused)
        return StatusWord::Refused;
    if (word == kReplyUnauthorized)
        return StatusWord::Unauthorized;
    return word == kReplyBadRequest ? StatusWord::BadRequest : StatusWord::None;
}

/// The failure that `reply` stands for if it is a word of refusal; 0 for any other reply.
constexpr XErrorcode RefusalIn(std::string_view reply)
{
    switch (StatusWordIn(reply)) {
    case StatusWord::Unauthorized:
        return XErrorcode_Unauthorized;
    case StatusWord::Refused:
    case StatusWord::BadRequest:
        return XErrorcode_Failure;
    default:
        return XErrorcode_Success;
    }
}

/// The failure of a request whose `reply` is not what was asked for: XErrorcode_Unauthorized if it is that status
/// word, XErrorcode_Failure for anything else.
constexpr XErrorcode FailureIn(std::string_view reply)
{
    return StatusWordIn(reply) == StatusWord::Unauthorized ? XErrorcode_Unauthorized : XErrorcode_Failure;
}

/// `result` of a request, unless that went through and `reply` is a word of refusal.
constexpr XErrorcode Judged(XErrorcode result, std::string_view reply)
{
    return result != XErrorcode_Success ? result : RefusalIn(reply);
}

/// The argument that asks for every item of a list in one reply.
constexpr const char* kWholeList = R"({"Limit":-1,"Start":0})";
