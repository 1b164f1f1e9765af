// The input is the lists of a backup folder, each in a section named after its file. The folder is read in every way
// and restored; sections with a number for a name are the phone's replies to that (see MakePhone).

#include "Fence.h"
#include "ScriptedPhone.h"
#include "StrictJson.h"
#include "TestSupport.h"
#include "backup/AndroidBackupParse.h"
#include "backup/BackupLayout.h"
#include "records/JsonCovert.h"

namespace {

constexpr const char* kLists[] = {
    layout::kInfo, layout::kContacts,         layout::kMessages,         layout::kCalls,          layout::kBookmarks,
    layout::kApps, layout::kPhotos.albumList, layout::kVideos.albumList, layout::kMusic.albumList};

// What the lists may name.
constexpr const char* kFiles[] = {"photos/a/1.jpg", "videos/a/1.mp4", "musics/a/1.mp3", "musics/1000/1.ogg",
                                  "APKs/a.b.apk"};

struct Reading {
    bool (CAndroidBackupParse::*read)(const std::string&, std::string&);
    const char* entry;
};

constexpr Reading kReadings[] = {
    {&CAndroidBackupParse::LoadBackupView, ""},
    {&CAndroidBackupParse::GetContactInfo, layout::kContacts},
    {&CAndroidBackupParse::GetSMSInfo, layout::kMessages},
    {&CAndroidBackupParse::GetCallHistoryInfo, layout::kCalls},
    {&CAndroidBackupParse::GetAllBackupsFromDir, ".."},
};

void FillFolder(const std::string& folder, const std::vector<Section>& sections)
{
    for (const char* file : kFiles)
        WriteFile(folder + '/' + file, file);
    for (const Section& section : sections) {
        for (const char* list : kLists) {
            if (section.name == list)
                WriteFile(folder + '/' + list, section.text);
        }
    }
}

} // namespace

void Fuzz(const std::string& input)
{
    const std::vector<Section> sections = SectionsOf(input);
    const TempDir scratch;
    const std::string folder = scratch / "backup";
    FillFolder(folder, sections);

    CAndroidBackupParse parser;
    {
        const Fence fence(scratch.Path());
        std::string text;
        for (const Reading& reading : kReadings) {
            if ((parser.*reading.read)(folder + '/' + reading.entry, text))
                RequireJsonLine(text);
        }
        Require(parser.LoadBackup(folder), "a backup loads, whatever its lists hold");
        CJsonConvert::JsonConvert(parser.m_backupInfo, text);
        RequireJsonLine(text);
    }

    const Fence fence(folder);
    const XErrorcode result = Restore(folder, MakePhone(sections));
    Require(result != XErrorcode_Success || !parser.FoundDamage(), "restoring a damaged backup is no success");
}
