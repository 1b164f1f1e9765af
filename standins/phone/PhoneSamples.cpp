#include "PhoneSamples.h"

#include "PhoneFiles.h"

#include <cstdint>
#include <utility>

namespace phone {
namespace {

constexpr int kSystemApp = 1;

// The numbers are from a range that is set aside for fiction.
constexpr std::pair<Personal, const char*> kLists[] = {
    {Personal::Groups, R"([{"GroupName":"Family"}])"},
    {Personal::Contacts, R"([
        {"FirstName":"Zoë","LastName":"Marchbank","NickerName":"Zo","Group":[1],
         "Photo":"data:image/jpg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD/2Q==",
         "Phone":[{"Label":"Mobile","LabelType":2,"Name":"+44 7700 900101"}],
         "Email":[{"Label":"Home","LabelType":1,"Name":"zoe@example.org"}],
         "Address":[{"City":"Nether Welling","Label":"Home","LabelType":1,"Street":"12 Quince Lane"}]},
        {"FirstName":"Tomás","LastName":"Okonedo","Company":"Okonedo & Daughters","Job":"Bicycle repairs",
         "Note":"Closed on Mondays.\nAsk for the \"blue one\".",
         "Phone":[{"Label":"Work","LabelType":3,"Name":"+44 7700 900102"},
                  {"Label":"Mobile","LabelType":2,"Name":"+44 7700 900103"}]},
        {"FirstName":"Ирина","LastName":"Веснина",
         "Phone":[{"Label":"Mobile","LabelType":2,"Name":"+44 7700 900104"}],
         "Website":[{"Label":"Blog","LabelType":2,"Name":"https://example.org/irina"}]}])"},
    {Personal::Messages, R"([
        {"ShowName":"Zoë Marchbank","Phone":"+44 7700 900101","Date":"2024/05/17 18:02:11","MsgType":1,"Read":1,
         "Content":"Train gets in at 19:40. Café by the station?"},
        {"ShowName":"Zoë Marchbank","Phone":"+44 7700 900101","Date":"2024/05/17 18:04:37","MsgType":2,"Read":1,
         "Content":"See you there 🙂"},
        {"ShowName":"Tomás Okonedo","Phone":"+44 7700 900102","Date":"2024/05/21 09:15:00","MsgType":1,"Read":1,
         "Content":"Your bike is ready: brakes + chain = £38, less 10% & a smile."},
        {"ShowName":"Ирина Веснина","Phone":"+44 7700 900104","Date":"2024/06/02 08:30:45","MsgType":1,"Read":0,
         "Content":"С днём рождения!"}])"},
    {Personal::Calls, R"([
        {"ShowName":"Zoë Marchbank","Number":"+44 7700 900101","Date":"2024/05/17 19:43:02","Duration":41,"Type":1},
        {"ShowName":"Tomás Okonedo","Number":"+44 7700 900102","Date":"2024/05/21 09:20:18","Duration":95,"Type":2}])"},
    {Personal::Bookmarks, R"([
        {"Title":"Tide tables","WebSite":"https://example.org/tides?port=welling&days=7","BookMark":1},
        {"Title":"Crème brûlée","WebSite":"https://example.org/recipes/creme-brulee","BookMark":1,"Position":1}])"},
};

struct SampleFile {
    Kind kind;
    const char* album;
    const char* name;
};

constexpr SampleFile kFiles[] = {
    {Kind::Photo, "Camera", "IMG_0001.bmp"},
    {Kind::Photo, "Camera", "IMG_0002.bmp"},
    {Kind::Photo, "Camera", "Edited/IMG_0001.bmp"},
    {Kind::Photo, "Holiday", "Fjord ved Ålesund.bmp"},
    {Kind::Photo, "Holiday", "夕焼け.bmp"},
    {Kind::Video, "Camera", "VID_0001.mp4"},
    {Kind::Music, "Songs", "Low Tide.mp3"},
    {Kind::Music, "Songs", "Mañana, quizá.mp3"},
    {Kind::Ringtone, "", "Marimba.ogg"},
    {Kind::EBook, "Library", "The Quince Orchard.epub"},
    {Kind::VoiceMemo, "", "Idea for a song.m4a"},
    {Kind::File, "", "/sdcard/Documents/Packing list.txt"},
};

/// A BMP that a viewer can open: a colour gradient, which differs with `tint`.
std::string Picture(int tint)
{
    constexpr std::uint32_t kSide = 256;
    constexpr std::uint32_t kHeaderSize = 54;
    constexpr std::uint32_t kInfoSize = 40;
    constexpr std::uint32_t kOnePlaneOf24Bits = 1 | 24 << 16;
    const std::uint32_t header[13] = {
        kHeaderSize + kSide * kSide * 3, 0, kHeaderSize, kInfoSize, kSide, kSide, kOnePlaneOf24Bits};

    std::string bmp = "BM" + std::string(reinterpret_cast<const char*>(header), sizeof header);
    for (std::uint32_t pixel = 0; pixel < kSide * kSide; ++pixel)
        bmp += {static_cast<char>(pixel / kSide), static_cast<char>(pixel), static_cast<char>(tint)};
    return bmp;
}

std::string Filler(const std::string& name)
{
    std::string text;
    for (int line = 1; line <= 1000; ++line)
        text += "This text stands in for " + name + ", line " + std::to_string(line) + ".\n";
    return text;
}

} // namespace

void FillWithSamples(Storage& storage)
{
    for (const auto& [list, items] : kLists)
        storage.Update(list, Parse(items));

    int tint = 0;
    for (const auto& [kind, album, name] : kFiles)
        storage.Add(kind, album, name, kind == Kind::Photo ? Picture(tint += 50) : Filler(name));

    storage.Add(Kind::App, "", "", SamplePackage("org.example.tides", "Tides"));
    storage.Add(Kind::App, "", "", SamplePackage("org.example.sudoku", "Sūdoku"));
    storage.Add(Kind::App, "", "", SamplePackage("org.example.dialler", "Dialler", kSystemApp));
}

std::string SamplePackage(const std::string& package, const std::string& name, int appType)
{
    Json::Value manifest = Parse(R"({"Location":0,"Ver":"1.2","Vercode":120})");
    manifest["PackageName"] = package;
    manifest["ShowName"] = name;
    manifest["AppType"] = appType;
    return Print(manifest) + "\n" + Filler(name);
}

} // namespace phone
