/*
 * Runs whole backups and restores against a scripted phone, then checks the requests sent, the
 * folder left behind and the code returned. One healthy run is the yardstick: kSteps holds its
 * requests in order with the files that depend on each, and kWhole holds the folder it leaves. The
 * fixture loads `script` with that phone's answers; a test either edits entries or has BackUpWith
 * spoil the answer to one request, counted from zero, so an index into kSteps is also a position
 * in the run. ExpectNoDamage and Lacking then compare the folder with kWhole, and
 * RestoreOntoEmptyPhone shows what a restore makes of it. Tests that loop over cases share
 * `folder`, `script`, `cancel` and the request log, and so reset them between runs.
 */
#include "../device/ScriptedPhoneTest.h"
#include "DravelinModule.h"
#include "backup/BackupText.h"

#include <json/reader.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sstream>

#include <sys/resource.h>

using namespace testing;
using namespace std::string_literals;

namespace {

// A command is its number, a space and its JSON argument, compared as exact text, so the order of
// the keys counts. As a key of `script`, a whole command answers just that request, where a bare
// number such as "17" answers each request of that number.
constexpr const char* kPhotos = R"(17 {"AlbumID":"5","Limit":-1,"Start":0})";
constexpr const char* kSongs = R"(14 {"Limit":500,"Start":0,"iMusic":1})";
constexpr const char* kRingtones = R"(14 {"Limit":500,"Start":0,"iMusic":0})";
// Differs from kRingtones only in its limit. The number of elements in its answer becomes the
// "Count" of the ringtone album: `[{}]` gives 1, no answer gives 0.
constexpr const char* kRingtoneCount = R"(14 {"Limit":-1,"Start":0,"iMusic":0})";

// The size is above 4294967295, the most that 32 bits hold, so a size cut to 32 bits on its way to
// the list would show here.
constexpr const char* kLineOfA =
    R"({"Location":1,"PackageName":"com.a","ShowName":"A","Size":5368709121.0,"Ver":"1.2","Vercode":12})"
    "\n";
// The phone's entry for this application has no location, size or version; the zeros and the empty
// string are what the backup writes for absent values.
constexpr const char* kLineOfB =
    R"({"Location":0,"PackageName":"com.b","ShowName":"B","Size":0.0,"Ver":"","Vercode":0})"
    "\n";

// One request of the healthy run. The tests use its index in kSteps to choose which answer to
// spoil, so a request added to the backup needs an entry at its place in the order.
struct Step {
    std::string command;
    // Empty for a request whose failure must leave the result at 0, as with the "38" requests for
    // a size.
    std::vector<std::string> feeds; ///< The files that may go without it.
    // Holds for a timeout. After an answer such as "401" to the same request the run goes on, and
    // only the files fed by it may be lacking.
    bool endsTheRun = false;        ///< If it gets no answer.
};

/// The requests of the small phone's backup.
const Step kSteps[] = {
    {"40", {"Info"}, true},
    {"67 ", {"PhotoAlbum", "photos/5/a.jpg"}},
    {"68 ", {"VideoAlbum", "videos/6/v.mp4"}, true},
    {"69 ", {"MusicAlbum", "musics/7/s.mp3", "musics/1000/r.ogg"}},
    {kRingtoneCount, {"MusicAlbum", "musics/1000/r.ogg"}},
    {kPhotos, {"PhotoAlbum", "photos/5/a.jpg"}, true},
    {R"(38 {"Path":"/p/a"})", {}},
    {R"(27 {"Path":"/p/a"})", {"PhotoAlbum", "photos/5/a.jpg"}},
    {R"(15 {"AlbumID":"6","Limit":-1,"Start":0})", {"VideoAlbum", "videos/6/v.mp4"}, true},
    {R"(38 {"Path":"/p/v"})", {}},
    {R"(27 {"Path":"/p/v"})", {"VideoAlbum", "videos/6/v.mp4"}},
    {kSongs, {"MusicAlbum", "musics/7/s.mp3"}, true},
    {R"(38 {"Path":"/p/s"})", {}},
    {R"(27 {"Path":"/p/s"})", {"MusicAlbum", "musics/7/s.mp3"}},
    {kRingtones, {"MusicAlbum", "musics/1000/r.ogg"}, true},
    {R"(38 {"Path":"/p/r"})", {}},
    {R"(27 {"Path":"/p/r"})", {"MusicAlbum", "musics/1000/r.ogg"}},
    {R"(20 {"Limit":-1,"Start":0})", {"Contact"}},
    {R"(41 {"Limit":-1,"Start":0})", {"Message"}},
    {R"(46 {"Limit":-1,"Start":0})", {"CallHistory"}},
    {"54 ", {"BookMark"}},
    {"13 ", {"APK", "APKs/com.a.apk", "APKs/com.b.apk"}, true},
    {R"(27 {"Path":"/app/a"})", {"APK", "APKs/com.a.apk"}},
    {R"(27 {"Path":"/app/b"})", {"APK", "APKs/com.b.apk"}},
};

/// What those requests leave, with the digits of the date as 0.
const Files kWhole = {
    {"Info", R"({"BackupDate":"0000/00/00 00:00:00","DeviceName":"AcmeOne","DeviceType":"AcmeOne","OSVer":"14",)"
             R"("SerialNum":"S1"})"},
    {"PhotoAlbum", "[ {\"AlbumID\":\"5\"} ]\n"},
    {"VideoAlbum", "[{\"AlbumID\":\"6\"}]\n"},
    {"MusicAlbum", R"([{"AlbumID":"7"},{"AlbumID":"1000","AlbumName":"$Ringtones$","CanDeleteAlbum":0,)"
                   R"("CanDeleteChild":1,"CanImport":1,"Count":1}])"
                   "\n"},
    {"photos/5/a.jpg", "a photo"},
    {"videos/6/v.mp4", "a video"},
    {"musics/7/s.mp3", "a song"},
    {"musics/1000/r.ogg", "a ringtone"},
    {"Contact", "[{\"Job\":\"é\", \"ID\":\"1\"}]\n"},
    {"Message", "[{\"ID\":\"2\"}]\n"},
    {"CallHistory", "[{\"ID\":\"3\"}]\n"},
    {"BookMark", "[{\"ID\":\"4\"}]\n"},
    {"APK", std::string(kLineOfA) + kLineOfB},
    {"APKs/com.a.apk", "package a"},
    {"APKs/com.b.apk", "package b"},
};

// Lists lie at the top of the folder and have no slash in their names. Packages lie in a subfolder
// but count with the lists here, because a later run replaces them, whereas it adds media beside
// what is there.
bool IsMedia(const std::string& name)
{
    // A result of 0 from rfind with position 0 means that the name starts with the text.
    return name.find('/') != std::string::npos && name.rfind("APKs/", 0) != 0;
}

/// The "Type" that a restore sends the file `name` of a backup as.
int KindOfFileIn(const std::string& name)
{
    // The first match wins, so the ringtone folder has to stand before "musics/":
    // "musics/1000/r.ogg" is 6 and "musics/7/s.mp3" is 5. The other way round, ringtones would
    // count as songs.
    const std::pair<const char*, int> kinds[] = {
        {"photos/", 3}, {"videos/", 4}, {"musics/1000/", 6}, {"musics/", 5}, {"APKs/", 7}};
    for (const auto& [folder, kind] : kinds) {
        if (name.rfind(folder, 0) == 0)
            return kind;
    }
    return 0;
}

/// An earlier backup, whose every file differs from the one that the small phone gives.
Files Earlier()
{
    // The one media file of the earlier backup. No item of the small phone has its name, so it
    // must survive each later run untouched.
    Files files = {{"photos/5/old.jpg", "an old photo"}};
    // The other contents are plain text such as "the earlier Contact", not JSON. They show whether
    // a file was replaced, but a restore of them would prove nothing.
    for (const auto& [name, content] : kWhole) {
        if (!IsMedia(name))
            files[name] = "the earlier " + name;
    }
    return files;
}

/// The songs `first` to `end`, the last not included.
std::string Songs(int first, int end)
{
    // Each entry is appended with a comma before it, and the first comma is cut off at the end.
    // Songs(0, 2) yields two entries named "0" and "1". `first` must be below `end`: on an empty
    // list substr(1) would throw.
    std::string list;
    for (int song = first; song < end; ++song)
        list.append(R"(,{"Path":"/p/s","ShowName":")").append(std::to_string(song)).append("\"}");
    return "[" + list.substr(1) + "]";
}

/// Until the end of the scope no file grows beyond a size, whoever the user is.
class FullDisk {
public:
    // Works through the process's file size limit rather than through permissions, so it also
    // binds a run as root.
    explicit FullDisk(rlim_t bytes)
    {
        // Has to come before setrlimit, since it supplies both the hard limit used next and the
        // values that the destructor puts back.
        getrlimit(RLIMIT_FSIZE, &m_before);
        // Only the soft limit is lowered. An unprivileged process could not raise a lowered hard
        // limit again, and the destructor would fail to restore it.
        const rlimit limit{bytes, m_before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    ~FullDisk()
    {
        // The limit is lifted before the old signal handler returns. In the opposite order, a
        // write in between could still raise SIGXFSZ with its default action, which ends the
        // process.
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_before{};
    // As a member initializer this runs before the constructor's body, so the signal is already
    // ignored when the limit drops. A write beyond the limit then fails with an error that the
    // backup can report, instead of killing the test program.
    void (*m_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
};

/// `files` with the digits of the backup's date as 0.
Files WithoutDate(Files files)
{
    // `files` is a copy, so the caller's map keeps the real date. Without an "Info" entry, as
    // after a run cancelled early, the map comes back unchanged.
    if (const auto info = files.find("Info"); info != files.end()) {
        std::string& text = info->second;
        // The date is the first member of the object, so it ends before the first comma, and
        // digits further on, as in "14" and "S1", stay comparable. If there is no comma, find
        // gives npos and the minimum makes the range the whole text.
        const auto date = text.begin() + std::min(text.find(','), text.size());
        std::replace_if(
            text.begin(), date, [](char c) { return c >= '0' && c <= '9'; }, '0');
    }
    return files;
}

// The small phone has one photo, video, song and ringtone, each in an album of its own, and one
// entry in each other list. Each test gets a fresh fixture, so changes to `script` do not reach
// the next test.
class Backup : public ScriptedPhoneTest {
protected:
    // Some answers hold more than the folder should. The phone's own "DeviceName" is not what Info
    // stores: brand and model make "AcmeOne". Of the four applications, the one of "AppType" 1 and
    // the companion must be passed over, which leaves com.a and com.b.
    Backup()
    {
        // The sizes answered to "38" need not be true: each file is given as 7 bytes, yet "a song"
        // has 6 and "a ringtone" 10, and the run succeeds.
        script = {
            {"40", {R"({"Brand":"Acme","DeviceName":"Mine","Model":"One","SDKVersionName":"14","SerialNum":"S1"})"}},
            {"67", {R"([ {"AlbumID":"5"} ])"}},
            {"68", {R"([{"AlbumID":"6"}])"}},
            {"69", {R"([{"AlbumID":"7"}])"}},
            {"17", {R"([{"Path":"/p/a","ShowName":"a.jpg"}])"}},
            {"15", {R"([{"Path":"/p/v","ShowName":"v.mp4"}])"}},
            {kSongs, {R"([{"Path":"/p/s","ShowName":"s.mp3"}])"}},
            {kRingtones, {R"([{"Path":"/p/r","ShowName":"r.ogg"}])"}},
            {kRingtoneCount, {"[{}]"}},
            {"20", {R"([{"Job":"é", "ID":"1"}])"}},
            {"41", {R"([{"ID":"2"}])"}},
            {"46", {R"([{"ID":"3"}])"}},
            {"54", {R"([{"ID":"4"}])"}},
            {"13",
             {R"([{"APPPath":"/app/a","AppType":2,"Location":1,"PackageName":"com.a","ShowName":"A",)"
              R"("Size":5368709121,"Ver":"1.2","Vercode":12},)"
              R"({"APPPath":"/app/system","AppType":1,"PackageName":"com.system"},)"
              R"({"APPPath":"/app/companion","AppType":2,"PackageName":"com.vantiqo.plintra"},)"
              R"({"APPPath":"/app/b","AppType":2,"PackageName":"com.b","ShowName":"B"}])"}},
            {"38", {R"({"Size":7})"}},
            {R"(27 {"Path":"/p/a"})", {"a photo"}},
            {R"(27 {"Path":"/p/v"})", {"a video"}},
            {R"(27 {"Path":"/p/s"})", {"a song"}},
            {R"(27 {"Path":"/p/r"})", {"a ringtone"}},
            {R"(27 {"Path":"/app/a"})", {"package a"}},
            {R"(27 {"Path":"/app/b"})", {"package b"}},
        };
    }

    // Always hands over the address of `cancel`, so a test can stop the run before it starts or
    // from within an answer. Progress is not recorded here.
    XErrorcode BackUp() { return device->Backup(folder, nullptr, &cancel, RecordingProgress::user); }

    /// Backs up into a folder that holds only `earlier`, and lets `mishap` change the answer to one request.
    XErrorcode BackUpWith(const Files& earlier, std::size_t step, const std::function<void(Answer&)>& mishap)
    {
        // The folder is emptied first, because media from the run before would make new copies
        // take names such as "a (1).jpg" and spoil the comparison with kWhole.
        std::filesystem::remove_all(folder);
        Fill(earlier);
        // A flag left at 1 by the previous pass would end this run before its first request.
        cancel = 0;
        // Drops the requests logged so far, so that TakeCommands afterwards gives those of this
        // run alone.
        net->requests.Take();
        // The closure owns its counter, so each call counts from 0, and `mutable` lets it change.
        // It copies `mishap` too, and stays installed after the run.
        net->answer = [=, made = std::size_t{0}](const Request& request) mutable {
            // The mishap works on a copy of the answer, so `script` is the same for the next run.
            Answer answer = Scripted(request);
            if (made++ == step)
                mishap(answer);
            return answer;
        };
        return BackUp();
    }

    /// The folder, with the digits of the backup's date as 0.
    Files Saved() const { return WithoutDate(Contents()); }

    /// Nothing of `earlier` has gone, and every other media file or package is whole.
    void ExpectNoDamage(const Files& earlier) const
    {
        // Three rules in turn: names of the earlier backup must still exist, whatever they now
        // hold; a file must equal either its earlier or its whole version; and no file may hold an
        // error reply in place of content.
        const Files saved = Saved();
        for (const auto& [name, content] : earlier)
            EXPECT_EQ(saved.count(name), 1U) << name;
        for (const auto& file : saved) {
            // On a first run there is no earlier list to lose, so a list at the top of the folder
            // may be incomplete. Only its name is checked; media and packages must be whole even
            // then.
            const bool isFirstList = earlier.empty() && file.first.find('/') == std::string::npos;
            if (isFirstList) {
                EXPECT_THAT(kWhole, Contains(Key(file.first)));
            } else if (!Value(earlier, Contains(file))) {
                EXPECT_THAT(kWhole, Contains(file));
            }
            // "401" is how the scripted phone refuses a request. Saved as content it would look
            // like an ordinary small file.
            EXPECT_THAT(file.second, Not(StartsWith("401")));
        }
    }

    /// The files of a whole backup that the folder does not hold as they should be.
    std::vector<std::string> Lacking() const
    {
        // A file with the wrong content counts as lacking, just like one that is absent, while
        // extra files are ignored. Names come in the order of kWhole, capitals before small
        // letters, and the tests that compare with ElementsAre rely on that.
        const Files saved = Saved();
        std::vector<std::string> lacking;
        for (const auto& file : kWhole) {
            if (!Value(saved, Contains(file)))
                lacking.push_back(file.first);
        }
        return lacking;
    }

    /// What a restore of `backup` uploads to a phone that holds nothing and refuses nothing: the "Type" of each file,
    /// read from the request with jsoncpp, and its content.
    std::multiset<std::pair<int, std::string>> RestoreOntoEmptyPhone(std::string backup, XErrorcode& result)
    {
        // Requests of the backup before would otherwise be counted as uploads of the restore.
        net->requests.Take();
        // Replaces whatever answers the fixture or BackUpWith had installed, and stays after the
        // call. BackUpWith installs its own again.
        net->answer = [](const Request&) { return Answer{}; };
        std::string text;
        result = device->Restore(backup, text, nullptr, nullptr);
        // A multiset, because the same content may rightly be uploaded more than once, as when two
        // runs have each saved "a photo".
        std::multiset<std::pair<int, std::string>> uploads;
        for (const Request& request : net->requests.Take()) {
            Json::Value data;
            std::istringstream in(request.data);
            // The condition also fills `data`, so the type is read only after a parse that
            // succeeded. An upload with an unreadable request is left out and then shows as
            // missing in the caller's comparison.
            if (request.kind == Request::Upload && Json::parseFromStream(Json::CharReaderBuilder(), in, &data, nullptr))
                uploads.emplace(data["Type"].asInt(), request.body);
        }
        return uploads;
    }

    /// The result of that restore.
    XErrorcode ResultOfRestoringOntoEmptyPhone(const std::string& backup)
    {
        XErrorcode result = 0;
        RestoreOntoEmptyPhone(backup, result);
        return result;
    }
};

/// The "AlbumID" of each album of a stored album list, read with jsoncpp.
std::vector<std::string> AlbumIds(const std::string& list)
{
    // Text that does not parse, or is no array, yields no ids, so a comparison with the expected
    // ids fails instead of the helper.
    Json::Value albums;
    std::istringstream in(list);
    std::vector<std::string> ids;
    if (Json::parseFromStream(Json::CharReaderBuilder(), in, &albums, nullptr) && albums.isArray()) {
        for (const Json::Value& album : albums)
            ids.push_back(album["AlbumID"].asString());
    }
    return ids;
}

TEST_F(Backup, AsksForEverythingWritesTheFolderAndReportsEachPhase)
{
    const LogCapture log;
    // Neither of the two parent folders exists, so the backup has to create the whole path.
    folder = temp / "with/missing/parents";
    ASSERT_EQ(device->Backup(folder, progress, nullptr, RecordingProgress::user), 0);

    EXPECT_EQ(Saved(), kWhole);
    const std::vector<std::string> commands = net->TakeCommands();
    // Asserted, not just expected, because the loop below uses the same index for both sequences.
    ASSERT_EQ(commands.size(), std::size(kSteps));
    // The first command carries more than the text checked here, so only its beginning is compared
    // and the loop starts at 1.
    EXPECT_THAT(commands[0], StartsWith(R"(40 {"ConnectMode":1,"GetMoreDetail":0,)"));
    for (std::size_t step = 1; step < commands.size(); ++step)
        EXPECT_EQ(commands[step], kSteps[step].command);

    // The percentage never falls, but the phase may: 3 is reported at 30 percent, then 2 at 40,
    // then 3 again at 40. A consumer cannot take the phase numbers as ascending.
    const auto at = [](int phase, float percent) { return Report{6, phase, "(user)", 100, percent}; };
    EXPECT_THAT(progress->reports.All(), ElementsAre(at(1, 10), at(1, 10), at(2, 20), at(3, 30), at(2, 40), at(3, 40),
                                                     at(4, 60), at(5, 80), at(6, 90), at(6, 100)));
    EXPECT_EQ(log.Lines().front(), "Backup begin");
    EXPECT_EQ(log.Lines().back(), "Backup end");
}

TEST_F(Backup, APhoneThatAnswersNothingGivesEmptyListsThatRestoreAsASuccess)
{
    // Keeps the answer to "40" alone; each other request now gets an empty one. Silence without an
    // error counts as having no items, so the run succeeds and still lists the ringtone album,
    // with a count of 0.
    script = {*script.find("40")};
    EXPECT_EQ(BackUp(), 0);
    EXPECT_EQ(Saved(), (Files{*kWhole.find("Info"),
                              {"PhotoAlbum", "\n"},
                              {"VideoAlbum", "\n"},
                              {"MusicAlbum", R"([{"AlbumID":"1000","AlbumName":"$Ringtones$","CanDeleteAlbum":0,)"
                                             R"("CanDeleteChild":1,"CanImport":1,"Count":0}])"
                                             "\n"},
                              {"Contact", "\n"},
                              {"Message", ""},
                              {"CallHistory", ""},
                              {"BookMark", "\n"},
                              {"APK", ""}}));
    EXPECT_TRUE(PathExists(In("APKs")));
    // Starts as a failure, so the 0 expected below must come from the restore and not from the
    // initial value.
    XErrorcode restored = -1;
    EXPECT_THAT(RestoreOntoEmptyPhone(folder, restored), IsEmpty());
    EXPECT_EQ(restored, 0);

    std::filesystem::remove_all(folder);
    for (const char* command : {"67", "68", "69", "20", "41", "46", "54", "13", kRingtoneCount, kRingtones})
        script[command] = {"[]"};
    EXPECT_EQ(BackUp(), 0);
    EXPECT_THAT(RestoreOntoEmptyPhone(folder, restored), IsEmpty());
    EXPECT_EQ(restored, 0);
}

TEST_F(Backup, ASecondRunReplacesListsAndPackagesAndAddsMedia)
{
    Fill(Earlier());
    // The same name as the phone's photo but other content. The earlier file keeps its name and
    // the new one becomes "a (1).jpg".
    Fill({{"photos/5/a.jpg", "another photo"}});
    // Replacing a list must not widen who may read it: the new "Message" has to carry over the
    // permissions of the old one.
    const auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    std::filesystem::permissions(In("Message"), ownerOnly);

    EXPECT_EQ(BackUp(), 0);

    Files expected = kWhole;
    expected["photos/5/old.jpg"] = "an old photo";
    expected["photos/5/a.jpg"] = "another photo";
    expected["photos/5/a (1).jpg"] = "a photo";
    EXPECT_EQ(Saved(), expected);
    EXPECT_EQ(std::filesystem::status(In("Message")).permissions(), ownerOnly);
}

TEST_F(Backup, WhicheverRequestFailsItIsReportedAndNothingIsDamaged)
{
    // Half of a JSON list is no longer valid JSON, while half of a photo is still bytes that could
    // be saved. The second case is caught by the error that comes with it.
    const auto half = [](const Answer& answer) { return answer.text.substr(0, answer.text.size() / 2); };
    // Each pair is the result expected and the change that causes it: a timeout after half the
    // answer, a refusal with and without a line end, an error reply, and a reply that is cut short
    // or no data although the transport reports no error.
    const std::pair<XErrorcode, std::function<void(Answer&)>> mishaps[] = {
        {5028,
         [&](Answer& answer) {
             answer = {half(answer), kTimedOut};
         }},
        {3003, [](Answer& answer) { answer.text = "401"; }},
        {3003, [](Answer& answer) { answer.text = "401\r\n"; }},
        {-1, [](Answer& answer) { answer.text = "400"; }},
        {-1, [&](Answer& answer) { answer.text = answer.text[0] == '[' ? half(answer) : "BAD REQUEST"; }},
    };
    // Two starting folders, five mishaps and 24 requests make 240 runs, each in a folder filled
    // anew.
    for (const Files& earlier : {Files{}, Earlier()}) {
        for (const auto& [failure, mishap] : mishaps) {
            for (std::size_t index = 0; index < std::size(kSteps); ++index) {
                const Step& step = kSteps[index];
                SCOPED_TRACE(Message() << step.command << " fails with " << failure << " over " << earlier.size());

                // The requests for a size feed no file, so a failure of theirs must not turn into
                // a failure of the backup.
                EXPECT_EQ(BackUpWith(earlier, index, mishap), step.feeds.empty() ? 0 : failure);

                ExpectNoDamage(earlier);
                // When the run ends early, much may be lacking, so the check is that the last
                // request of the table was never sent. Otherwise the run went on, and only the
                // files fed by this request may be lacking.
                if (step.endsTheRun && failure == 5028)
                    EXPECT_THAT(net->TakeCommands(), Not(Contains(kSteps[std::size(kSteps) - 1].command)));
                else
                    EXPECT_THAT(Lacking(), IsSubsetOf(step.feeds));
                // Of the user's items, that is: without its description a backup is whole all the same.
                if (earlier.empty() && index > 0 && !step.feeds.empty()) {
                    EXPECT_NE(ResultOfRestoringOntoEmptyPhone(folder), 0)
                        << "a first run that failed is no whole backup";
                }
            }
        }
    }
}

TEST_F(Backup, ACancelAtAnyRequestEndsTheRunAndDamagesNothing)
{
    // Only the album lists are asked for without a look at the flag between them.
    constexpr std::size_t kThroughAlbumLists = 5;
    for (const Files& earlier : {Files{}, Earlier()}) {
        for (std::size_t index = 0; index < std::size(kSteps); ++index) {
            SCOPED_TRACE(kSteps[index].command);
            // The flag is set while the phone answers, so that answer still arrives in full. The
            // run must notice the flag afterwards and return 1.
            EXPECT_EQ(BackUpWith(earlier, index, [&](Answer&) { cancel = 1; }), 1);
            // For index 2 the rest of the album lists is still asked for, max(3, 5) = 5 requests;
            // for index 9 the run stops right after that request, with 10. A cancel during the
            // first request is noticed at once.
            EXPECT_THAT(net->TakeCommands(), SizeIs(index == 0 ? 1 : std::max(index + 1, kThroughAlbumLists)));
            ExpectNoDamage(earlier);
            // One that is cancelled during its last request has saved all the same.
            if (earlier.empty() && index + 1 < std::size(kSteps)) {
                EXPECT_NE(ResultOfRestoringOntoEmptyPhone(folder), 0) << "a cancelled first run is no whole backup";
            }
        }
    }
}

TEST_F(Backup, ARunThatIsCancelledBeforeItStartsWritesNoFile)
{
    // Set directly and followed by BackUp, because BackUpWith would reset the flag to 0.
    cancel = 1;
    EXPECT_EQ(BackUp(), 1);
    EXPECT_THAT(Contents(), IsEmpty());
}

TEST_F(Backup, AFailedListOfAFirstRunLeavesNoFileThatARestoreWouldTakeForAnEmptyList)
{
    // These two answers are complete JSON but come with a timeout: the error has to count, however
    // sound the text looks. The others cover a timeout without text, a refusal, and a list cut
    // short without any error.
    script["67"] = script["20"] = {"[{}]", kTimedOut};
    script["69"] = {"", kTimedOut};
    script["68"] = script["41"] = script["13"] = {"401"};
    script["46"] = {"[{\"ID\":"};
    // 5028 comes back although several later requests end in a refusal, whose own result would be
    // 3003.
    EXPECT_EQ(BackUp(), 5028);
    const Files saved = Contents();
    for (const char* name : {"PhotoAlbum", "VideoAlbum", "MusicAlbum", "Contact", "Message", "APK"})
        EXPECT_THAT(saved, Not(Contains(Key(name))));
    // What the phone sent, even unread, is kept for whoever can read it.
    EXPECT_THAT(saved, IsSupersetOf(Files{{"CallHistory", "[{\"ID\":\n"}, *kWhole.find("BookMark")}));
    EXPECT_NE(ResultOfRestoringOntoEmptyPhone(folder), 0);
}

TEST_F(Backup, AFailureThatEndsTheRunHoldsOverAnEarlierOne)
{
    // The refusal alone would give 3003 and let the run go on. The timeout of the application list
    // ends the run, and its 5028 is returned. No package was reached, so not even the folder for
    // them exists.
    script["20"] = {"401"};
    script["13"] = {"", kTimedOut};
    EXPECT_EQ(BackUp(), 5028);
    EXPECT_FALSE(PathExists(In("APK")));
    EXPECT_FALSE(PathExists(In("APKs")));
}

TEST_F(Backup, APackageThatDidNotArriveIsListedForARestoreToMissUnlessThatWouldCostAnEarlierList)
{
    const std::string both = std::string(kLineOfA) + kLineOfB;
    // Only the error is set and the text stays, so the package seems to arrive but must not be
    // taken as whole. The list still names it, and that is how the restore notices the gap.
    script[R"(27 {"Path":"/app/a"})"].error = kTimedOut;
    EXPECT_EQ(BackUp(), 5028);
    EXPECT_EQ(ReadFile(In("APK")), both);
    XErrorcode restored = 0;
    EXPECT_THAT(RestoreOntoEmptyPhone(folder, restored), Contains(Pair(7, "package b")));
    EXPECT_NE(restored, 0);

    // An empty earlier list has nothing to lose, so the new list with both applications replaces
    // it. An earlier list that names com.a stays as it is, without com.b.
    for (const auto& [earlier, list] : {std::pair<std::string, std::string>{"", both}, {kLineOfA, kLineOfA}}) {
        // Index 0 with a mishap that does nothing is a plain run in a freshly filled folder; many
        // tests below use this form.
        EXPECT_EQ(BackUpWith({{"APK", earlier}}, 0, [](Answer&) {}), 5028);
        EXPECT_EQ(ReadFile(In("APK")), list);
    }

    // Nor is a list written from part of the applications: those not read would go missing.
    for (const Answer& list : {Answer{"401"}, Answer{script["13"].text.substr(0, 150)}}) {
        // The cut list was copied before the loop began, so overwriting the entry here does not
        // affect it. Its 150 characters hold the entry of com.a whole and break off inside the
        // next one.
        script["13"] = list;
        EXPECT_NE(BackUpWith({}, 0, [](Answer&) {}), 0);
        EXPECT_FALSE(PathExists(In("APK")));
    }
}

TEST_F(Backup, AHostKilledAtAnyRequestLeavesEachListMissingEarlierOrWhole)
{
    const std::string killed = temp / "killed";
    const auto files = [](const std::string& below) {
        Files found;
        for (const std::string& name : ListFiles(below)) {
            // Files with this prefix, at the top or in a subfolder, are unfinished ones that a
            // killed host may leave. They are no part of the backup, so they are not compared.
            if (name.rfind(".korvex-partial-", 0) == 0 || name.find("/.korvex-partial-") != std::string::npos)
                continue;
            std::string path = below + '/';
            path += name;
            found[name] = ReadFile(path);
        }
        // The copy may hold an Info written by this very run, so its date is blanked before it is
        // compared with kWhole.
        return WithoutDate(found);
    };
    for (const Files& earlier : {Files{}, Earlier(), kWhole}) {
        for (std::size_t index = 1; index < std::size(kSteps); ++index) {
            SCOPED_TRACE(Message() << kSteps[index].command << " over " << PrintToString(earlier == kWhole));
            // The folder as a host that dies while the phone answers this request would leave it.
            BackUpWith(earlier, index, [&](Answer&) {
                // The copy of the request before has to go first: without an overwrite option,
                // std::filesystem::copy fails on files that already exist.
                std::filesystem::remove_all(killed);
                std::filesystem::copy(folder, killed, std::filesystem::copy_options::recursive);
            });

            const Files left = files(killed);
            for (const auto& [name, content] : left) {
                // Only the lists are judged here. Media and packages are checked below by what a
                // restore uploads from them.
                if (name.find('/') == std::string::npos) {
                    EXPECT_TRUE(Value(kWhole, Contains(Pair(name, content))) ||
                                Value(earlier, Contains(Pair(name, content))))
                        << name << " holds " << PrintToString(content);
                }
            }
            // The earlier lists are placeholder text, so the result of a restore from them would
            // say nothing about the interrupted run.
            if (earlier == Earlier())
                continue;

            // A run that died is no whole backup, unless the folder held one. Either way each file that it left goes
            // back to the phone, once.
            XErrorcode restored = 0;
            const auto uploaded = RestoreOntoEmptyPhone(killed, restored);
            // With kWhole as the start, the folder may hold "a photo" twice, as "a.jpg" and "a
            // (1).jpg". A multiset demands exactly as many uploads as there are files, none
            // dropped and none repeated.
            std::multiset<std::pair<int, std::string>> held;
            for (const auto& [name, content] : left) {
                if (name.find('/') != std::string::npos)
                    held.emplace(KindOfFileIn(name), content);
            }
            // Past the `continue` above, a start that is not empty is kWhole, so this says that
            // the interrupted run must not spoil the whole backup it began from, and must not pass
            // for one on its own.
            EXPECT_EQ(restored == 0, !earlier.empty());
            EXPECT_EQ(uploaded, held);
        }
    }
}

TEST_F(Backup, WhatAFailedLaterRunAddsToAWholeBackupIsRestoredWithIt)
{
    ASSERT_EQ(BackUp(), 0);
    // A new album, one of whose photos does not arrive, and a new application, while the copy of another fails.
    const std::string newAlbum = R"(17 {"AlbumID":"9","Limit":-1,"Start":0})";
    script["67"] = {R"([{"AlbumID":"5"},{"AlbumID":"9"}])"};
    script[newAlbum] = {R"([{"Path":"/p/x","ShowName":"x.jpg"},{"Path":"/p/y","ShowName":"y.jpg"}])"};
    script[R"(27 {"Path":"/p/x"})"] = {"a new photo"};
    script[R"(27 {"Path":"/p/y"})"] = {"", kTimedOut};
    std::string& apps = script["13"].text;
    // Goes in before the closing bracket, so the list stays valid JSON with one more element.
    apps.insert(apps.size() - 1, R"(,{"APPPath":"/app/c","AppType":2,"PackageName":"com.c"})");
    script[R"(27 {"Path":"/app/c"})"] = {"package c"};
    script[R"(27 {"Path":"/app/a"})"] = {"", kTimedOut};

    EXPECT_EQ(BackUp(), 5028);
    // Both lists stay those of the first run: album 9 is not complete, and com.a was not copied
    // again. The new files lie in the folder without being listed.
    EXPECT_EQ(ReadFile(In("PhotoAlbum")), kWhole.at("PhotoAlbum"));
    EXPECT_EQ(ReadFile(In("APK")), kWhole.at("APK"));

    XErrorcode restored = -1;
    // Files that no list names must be uploaded too: "a new photo" and "package c". "package a" is
    // the copy of the first run, since the second did not arrive, and packages appear once because
    // they are replaced rather than added.
    const std::multiset<std::pair<int, std::string>> uploads = RestoreOntoEmptyPhone(folder, restored);
    EXPECT_EQ(restored, 0);
    // The second run saved each earlier file again, beside the first.
    EXPECT_EQ(uploads, (std::multiset<std::pair<int, std::string>>{{3, "a photo"},
                                                                   {3, "a photo"},
                                                                   {3, "a new photo"},
                                                                   {4, "a video"},
                                                                   {4, "a video"},
                                                                   {5, "a song"},
                                                                   {5, "a song"},
                                                                   {6, "a ringtone"},
                                                                   {6, "a ringtone"},
                                                                   {7, "package a"},
                                                                   {7, "package b"},
                                                                   {7, "package c"}}));
}

TEST_F(Backup, AHostKilledAmongThePackagesOverABackupWithoutApplicationsLeavesThatBackupWhole)
{
    // As a whole backup of a phone without applications of the user's leaves the folder.
    Files earlier = kWhole;
    earlier["APK"] = "";
    earlier.erase("APKs/com.a.apk");
    earlier.erase("APKs/com.b.apk");
    const std::string killed = temp / "killed";
    // Looks the request up by its command, so the test does not depend on its number; the index is
    // the distance from the start of the table.
    const auto secondPackage = std::find_if(std::begin(kSteps), std::end(kSteps),
                                            [](const Step& step) { return step.command == R"(27 {"Path":"/app/b"})"; });
    BackUpWith(earlier, secondPackage - kSteps, [&](Answer&) {
        std::filesystem::remove_all(killed);
        std::filesystem::copy(folder, killed, std::filesystem::copy_options::recursive);
    });
    // Makes sure of the premise: the host dies with one new package already in place. Without it
    // the checks below would pass even if nothing had been written.
    ASSERT_EQ(ReadFile(killed + "/APKs/com.a.apk"), "package a");

    // The new list must not appear before the packages are through. Were it written first, it
    // would name com.b, which this folder lacks.
    EXPECT_EQ(ReadFile(killed + "/APK"), "");
    EXPECT_EQ(ResultOfRestoringOntoEmptyPhone(killed), 0);
}

TEST_F(Backup, AFullDiskIsReportedAndDamagesNothing)
{
    constexpr std::size_t kRoom = 4096;
    // 4098 bytes, two more than the limit allows. It is valid JSON for an empty list, so nothing
    // but its size can make the list requests fail.
    const std::string tooLong = "[" + std::string(kRoom, ' ') + "]";
    const std::pair<std::string, XErrorcode> cases[] = {
        {"68 ", -1}, {"54 ", -1}, {R"(27 {"Path":"/p/a"})", 5023}, {R"(27 {"Path":"/app/b"})", 5023}};
    for (const auto& [command, failure] : cases) {
        SCOPED_TRACE(command);
        // The lambda takes a copy under a new name because C++17 does not let a lambda capture a
        // structured binding.
        const Step* step = std::find_if(std::begin(kSteps), std::end(kSteps),
                                        [wanted = command](const Step& each) { return each.command == wanted; });
        XErrorcode result = 0;
        {
            // The inner scope lifts the limit before the checks, so that reading the folder and
            // printing failures run without it.
            const FullDisk disk(kRoom);
            result = BackUpWith(Earlier(), step - kSteps, [&](Answer& answer) { answer.text = tooLong; });
        }
        EXPECT_EQ(result, failure);
        ExpectNoDamage(Earlier());
        // Stricter than a subset: exactly the files fed by this request are lacking, so the others
        // were replaced in spite of the full disk.
        EXPECT_THAT(Lacking(), UnorderedElementsAreArray(step->feeds));
    }
}

TEST_F(Backup, AFolderOrFileThatCannotBeMadeIsAFailure)
{
    // Without photos, the obstacle named "photos" can fail the run only through the folder itself,
    // not through an item that could not be saved in it.
    script["17"] = {"[]"};
    // The first two put a file where a folder is needed. The last two put a file below "Contact"
    // and "Info", which makes folders of the names under which lists are to be written.
    for (const char* obstacle : {"photos", "APKs", "Contact/x", "Info/x"}) {
        EXPECT_EQ(BackUpWith({{obstacle, "in the way"}}, 0, [](Answer&) {}), -1) << obstacle;
        // The obstacle is neither removed nor overwritten, and the run goes on to the bookmarks in
        // spite of it.
        EXPECT_THAT(Contents(), IsSupersetOf(Files{{obstacle, "in the way"}, *kWhole.find("BookMark")}));
    }

    WriteFile(temp / "file", "");
    folder = temp / "file/below";
    EXPECT_EQ(BackUp(), -1);

    // The leading colons are needed: `using namespace testing` also brings in GoogleTest's
    // function TempDir. Being declared before the change of directory, this object is destroyed
    // after it, so the program has left the folder by the time it is removed.
    const ::TempDir working;
    const ScopedWorkingDirectory inWorking(working.Path());
    // An empty path must not be taken for the current directory; the listing below shows that
    // nothing was written there.
    folder = "";
    EXPECT_EQ(BackUp(), -1);
    EXPECT_THAT(ListFiles(working.Path()), IsEmpty());
}

TEST_F(Backup, AnEmptyFileIsSavedEmptyWhenTheHostWritesNoFileForIt)
{
    net->writesEmptyFiles = false;
    script[R"(27 {"Path":"/p/a"})"] = {""};
    script[R"(27 {"Path":"/app/a"})"] = {""};
    // An earlier package under the same name: if no new file appears for the empty answer, the old
    // content must not be left as if it were the new package.
    Fill({{"APKs/com.a.apk", "an earlier package"}});

    EXPECT_EQ(BackUp(), 0);

    Files expected = kWhole;
    expected["photos/5/a.jpg"] = "";
    expected["APKs/com.a.apk"] = "";
    EXPECT_EQ(Saved(), expected);
}

TEST_F(Backup, AnEmptyAlbumIsNoFailureAndNoAlbumEndsTheRun)
{
    // An empty array and an empty answer both mean an album without items. A JSON value that is no
    // array is a failure, even when it is empty like `{}`.
    const std::pair<const char*, XErrorcode> cases[] = {{"[]", 0}, {"", 0}, {"{}", -1}, {"null", -1}, {"7", -1}};
    for (const auto& [reply, result] : cases) {
        script[kPhotos] = script[kRingtones] = {reply};
        EXPECT_EQ(BackUpWith({}, 0, [](Answer&) {}), result) << reply;
        // Albums whose items were not all saved are not listed, so that a restore says that they are missing.
        if (result == 0)
            EXPECT_THAT(Lacking(), ElementsAre("musics/1000/r.ogg", "photos/5/a.jpg"));
        else
            EXPECT_THAT(Lacking(), ElementsAre("MusicAlbum", "PhotoAlbum", "musics/1000/r.ogg", "photos/5/a.jpg"));
    }
}

TEST_F(Backup, MusicIsPagedUntilAPageIsShortOrBringsNothingNew)
{
    const std::string second = R"(14 {"Limit":500,"Start":500,"iMusic":1})";
    const std::string third = R"(14 {"Limit":500,"Start":1000,"iMusic":1})";
    // A full page has 500 songs. 500 to 999 is full, so a third page is asked for: 1001 songs. 499
    // to 501 is short and ends the paging, and song 499, sent twice, is saved once: 502, not 503.
    // The first page repeated is full but brings nothing new. A refusal keeps the first 500 songs
    // and gives 3003.
    const struct {
        std::string secondPage;
        std::size_t pages;
        std::size_t songs;
        XErrorcode result;
    } cases[] = {{Songs(500, 1000), 3, 1001, 0},
                 {Songs(499, 502), 2, 502, 0},
                 {Songs(0, 500), 2, 500, 0},
                 {"", 2, 500, 0},
                 {"401", 2, 500, 3003}};
    script[kSongs] = {Songs(0, 500)};
    script[third] = {Songs(1000, 1001)};
    for (const auto& [secondPage, pages, songs, result] : cases) {
        script[second] = {secondPage};
        EXPECT_EQ(BackUpWith({}, 0, [](Answer&) {}), result);
        // Requests for ringtones end in 0, so this counts the song pages alone.
        EXPECT_THAT(net->TakeCommands(), Contains(EndsWith(R"("iMusic":1})")).Times(static_cast<int>(pages)));
        // The songs share one path and differ in name, so a song saved twice would appear as an
        // extra numbered file.
        EXPECT_EQ(ListFiles(In("musics/7")).size(), songs);
    }
}

TEST_F(Backup, TheTransferApplicationIsAskedForTheUsersRingtonesOnly)
{
    // The mode belongs to a module shared by the whole program, so it is set back right after the
    // run; otherwise later tests would send the longer ringtone requests.
    _AtlModuleAndroid.SetMode(CDravelinModule::kTransferMode);
    EXPECT_EQ(BackUp(), 0);
    _AtlModuleAndroid.SetMode(0);
    EXPECT_THAT(net->TakeCommands(), IsSupersetOf({R"(14 {"Limit":-1,"Start":0,"SystemRingtone":0,"iMusic":0})",
                                                   R"(14 {"Limit":500,"Start":0,"SystemRingtone":0,"iMusic":0})"}));
}

TEST_F(Backup, AListOfSeveralLinesIsStoredAsOneOnlyIfItIsOneJsonValue)
{
    // Taken before the first change, so the last loop can start each case from the healthy phone.
    const auto pristine = script;
    // One value spread over lines is stored in its compact form, the same bytes as in kWhole.
    script["41"] = {"[\n  {\"ID\": \"2\"}\n]\n"};
    EXPECT_EQ(BackUp(), 0);
    EXPECT_EQ(Saved(), kWhole);

    // The compact form of the first value would lose the rest. Kept as it came, the list is whole only if each of its
    // lines will be read back as one; each is a first run, in which even a list that is not whole is written.
    const std::pair<std::string, int> replies[] = {{"[{\"ID\":\"2\"}]\n[{\"ID\":\"5\"}]", 0},
                                                   {"[\n{\"ID\":\"2\"}\n]\n{\"ID\":\"5\"}\n", -1},
                                                   {"[{\"ID\":\"2\"}] \r\n", 0},
                                                   {"[{\"ID\":\"2\"}] [{\"ID\":\"5\"}]", -1}};
    for (const auto& [reply, result] : replies) {
        std::filesystem::remove_all(folder);
        script["41"] = {reply};
        EXPECT_EQ(BackUp(), result);
        EXPECT_EQ(Contents().at("Message"), reply + "\n");
    }

    // An element that is no object would be no item when the list is read back.
    script["41"] = {R"([1,{"ID":"2"}])"};
    EXPECT_EQ(BackUp(), -1);

    // The music albums are stored as one list of our own, made from the first that the phone sends.
    script["41"] = {"[]"};
    // Each line would pass for the message list above, but here a second value would be lost, so
    // the run must fail.
    script["69"] = {"[{\"AlbumID\":\"7\"}]\n[{\"AlbumID\":\"8\"}]"};
    EXPECT_EQ(BackUp(), -1);

    // Of a line, only its first value is read back, whichever list it is.
    const std::pair<std::string, std::string> oneLine[] = {
        {"69", R"([{"AlbumID":"7"}] [{"AlbumID":"8"}])"},
        {kPhotos, R"([{"Path":"/p/a","ShowName":"a.jpg"}][{"Path":"/p/b","ShowName":"b.jpg"}])"},
        {"13", R"([{"APPPath":"/app/a","AppType":2,"PackageName":"com.a"}] [{"APPPath":"/app/b","AppType":2,)"
               R"("PackageName":"com.b"}])"},
    };
    for (const auto& [command, reply] : oneLine) {
        script = pristine;
        script[command] = {reply};
        EXPECT_EQ(BackUpWith({}, 0, [](Answer&) {}), -1) << command;
    }
}

TEST_F(Backup, MusicAlbumsEndedByLineFeedsAreOneList)
{
    const std::string stored = kWhole.at("MusicAlbum");
    const std::string ringtonesAlone = R"([{"AlbumID":"1000","AlbumName":"$Ringtones$","CanDeleteAlbum":0,)"
                                       R"("CanDeleteChild":1,"CanImport":1,"Count":1}])"
                                       "\n";
    // A line end after the list, even followed by a blank line, changes nothing. An answer of
    // nothing but a line end counts as no albums and leaves the ringtone album alone.
    const std::pair<std::string, std::string> cases[] = {
        {R"([{"AlbumID":"7"}])", stored},
        {"[{\"AlbumID\":\"7\"}]\n", stored},
        {"[{\"AlbumID\":\"7\"}]\r\n", stored},
        {"[{\"AlbumID\":\"7\"}]\n \n", stored},
        {"\n", ringtonesAlone},
        {"", ringtonesAlone},
    };
    for (const Files& earlier : {Files{}, Earlier()}) {
        for (const auto& [reply, album] : cases) {
            SCOPED_TRACE(testing::PrintToString(reply) + " over " + std::to_string(earlier.size()));
            script["69"] = {reply};
            EXPECT_EQ(BackUpWith(earlier, 0, [](Answer&) {}), 0);
            EXPECT_EQ(Contents().at("MusicAlbum"), album);
            // Neither starting folder holds this song, so its presence shows that the album list
            // was also walked and not merely stored.
            EXPECT_EQ(PathExists(In("musics/7/s.mp3")), album == stored);
        }
    }
    script["69"] = {"[{\"AlbumID\":\"7\"}]\r\n[{\"AlbumID\":\"8\"}]\r\n"};
    EXPECT_EQ(BackUpWith({}, 0, [](Answer&) {}), -1);
}

TEST_F(Backup, MusicAlbumsThatCannotBeJoinedByTheRingtoneAlbumAreAFailure)
{
    // Sound element by element, but a level too deep once they and the ringtone album are one text.
    constexpr std::size_t kBrackets = 999;
    // The element is an object around 999 arrays, 1000 levels, as deep as jsoncpp reads by
    // default. The array around the list makes it 1001.
    const std::string deep = std::string(kBrackets, '[') + std::string(kBrackets, ']');
    script["69"] = {R"([{"AlbumID":"7","Deep":)" + deep + "}]"};
    for (const Files& earlier : {Files{}, kWhole}) {
        SCOPED_TRACE(earlier.size());
        EXPECT_EQ(BackUpWith(earlier, 0, [](Answer&) {}), -1);
        if (earlier.empty())
            EXPECT_FALSE(PathExists(In("MusicAlbum")));
        else
            EXPECT_EQ(ReadFile(In("MusicAlbum")), kWhole.at("MusicAlbum"));
    }
}

TEST_F(Backup, RingtonesAreSavedAndRestoredWhenThePhoneListsNoMusicAlbums)
{
    constexpr int kRingtoneType = 6;
    const std::string ringtones = R"([{"Path":"/p/r","ShowName":"r.ogg"},{"Path":"/p/q","ShowName":"q.ogg"}])";
    // Both requests get the same two entries, so the count stored with the album agrees with the
    // ringtones saved.
    script[kRingtoneCount] = script[kRingtones] = {ringtones};
    script[R"(27 {"Path":"/p/q"})"] = {"another ringtone"};
    const std::multiset<std::string> onThePhone = {"a ringtone", "another ringtone"};

    Files earlier = kWhole;
    // The same name as a ringtone of the phone but other content, so over this folder three
    // ringtones are saved and uploaded.
    earlier["musics/1000/r.ogg"] = "an earlier ringtone";
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {"1000"}},  {"\n", {"1000"}}, {"\r\n", {"1000"}},
        {" ", {"1000"}}, {"[]", {"1000"}}, {R"([{"AlbumID":"7"}])", {"7", "1000"}},
    };
    // Copied after the changes above, so each case starts from the phone with two ringtones.
    const auto pristine = script;
    for (const Files& before : {Files{}, earlier}) {
        for (const auto& [reply, albums] : cases) {
            SCOPED_TRACE(PrintToString(reply) + " over " + std::to_string(before.size()));
            script = pristine;
            script["69"] = {reply};
            ASSERT_EQ(BackUpWith(before, 0, [](Answer&) {}), 0);

            // The order matters: the ringtone album comes after those that the phone lists.
            EXPECT_EQ(AlbumIds(Contents().at("MusicAlbum")), albums);
            std::multiset<std::string> saved;
            for (const auto& [name, content] : Contents()) {
                if (name.rfind("musics/1000/", 0) == 0)
                    saved.insert(content);
            }
            // A superset, because the earlier ringtone may be there as well. The exact number is
            // checked against the uploads below.
            EXPECT_THAT(saved, IsSupersetOf(onThePhone));

            XErrorcode restored = -1;
            std::multiset<std::string> uploaded;
            for (const auto& [type, content] : RestoreOntoEmptyPhone(folder, restored)) {
                if (type == kRingtoneType)
                    uploaded.insert(content);
            }
            EXPECT_EQ(restored, 0);
            EXPECT_EQ(uploaded, saved);
        }
    }

    // Without music albums, ringtones that do not arrive are no more a success than with them.
    const std::pair<std::string, Answer> failures[] = {{kRingtoneCount, {"", kTimedOut}},
                                                       {kRingtoneCount, {"401"}},
                                                       {kRingtones, {"", kTimedOut}},
                                                       {kRingtones, {"401"}},
                                                       {R"(27 {"Path":"/p/q"})", {"", kTimedOut}}};
    for (const auto& [command, answer] : failures) {
        SCOPED_TRACE(command + " answers " + PrintToString(answer.text));
        script = pristine;
        // A blank album list must not hide a failed count, list or download of ringtones.
        script["69"] = {"\n"};
        script[command] = answer;
        EXPECT_NE(BackUpWith({}, 0, [](Answer&) {}), 0);
    }
}

TEST_F(Backup, EveryValueOfAListThatTheBackupWalksIsSaved)
{
    const std::string b = R"([{"Path":"/p/b","ShowName":"b.jpg"}])";
    // In each case the second value brings the item that `saved` names. A reader that stopped
    // after the first value would still return a plausible folder, but without that file.
    const struct {
        std::string command;
        std::string reply;
        std::string saved;
        std::vector<std::string> lacking; ///< The file that holds the reply, if the small phone's backup has it.
    } cases[] = {
        {"67", "[{\"AlbumID\":\"5\"}]\n[{\"AlbumID\":\"8\"}]", "photos/8/b.jpg", {"PhotoAlbum"}},
        {kPhotos, "[{\"Path\":\"/p/a\",\"ShowName\":\"a.jpg\"}]\r\n" + b + "\r\n", "photos/5/b.jpg", {}},
        {"68", "[{\"AlbumID\":\"6\"}]\n[{\"AlbumID\":\"9\"}]\n", "videos/9/b.jpg", {"VideoAlbum"}},
        {"15", "[{\"Path\":\"/p/v\",\"ShowName\":\"v.mp4\"}]\n" + b, "videos/6/b.jpg", {}},
        {kSongs, "[{\"Path\":\"/p/s\",\"ShowName\":\"s.mp3\"}]\n" + b, "musics/7/b.jpg", {}},
        {"13",
         R"([{"APPPath":"/app/a","AppType":2,"Location":1,"PackageName":"com.a","ShowName":"A","Size":5368709121,)"
         R"("Ver":"1.2","Vercode":12}])"
         "\n"
         R"([{"APPPath":"/app/b","AppType":2,"PackageName":"com.b","ShowName":"B"}])",
         "APKs/com.b.apk",
         {}},
    };
    // Albums 8 and 9 exist only in the second values, so these answers are used only if those
    // values are read.
    script[R"(17 {"AlbumID":"8","Limit":-1,"Start":0})"] = script[R"(15 {"AlbumID":"9","Limit":-1,"Start":0})"] = {b};
    script[R"(27 {"Path":"/p/b"})"] = {"file b"};
    const auto pristine = script;
    for (const auto& [command, reply, saved, lacking] : cases) {
        SCOPED_TRACE(command);
        script = pristine;
        script[command] = {reply};
        EXPECT_EQ(BackUpWith({}, 0, [](Answer&) {}), 0);
        EXPECT_THAT(Contents(), Contains(Pair(saved, command == "13" ? "package b" : "file b")));
        // The phone's album lists are kept with both lines and so differ from kWhole. The
        // application list is written anew, one line for each application, and comes out the same
        // as for a single value.
        EXPECT_EQ(Lacking(), lacking);
    }
}

TEST_F(Backup, NamesFromThePhoneCannotLeaveTheFolder)
{
    const auto pristine = script;
    const auto expectSkipped = [&](const std::string& command, const std::string& bad) {
        SCOPED_TRACE(bad);
        script = pristine;
        // Position 1 is just after the opening bracket, so the bad entry stands before the good
        // one and must not stop it from being saved.
        script[command].text.insert(1, bad + ",");
        EXPECT_EQ(BackUpWith({}, 0, [](Answer&) {}), -1);
        // The same number as in a healthy run: nothing is asked for the bad entry, and nothing is
        // left out for the others.
        EXPECT_EQ(net->TakeCommands().size(), std::size(kSteps));
        // Looks at the parent of the backup folder, where a name with ".." would end up.
        EXPECT_THAT(ListFiles(temp.Path()), Each(StartsWith("folder/")));
        // An album that was skipped keeps its list from being written; an application is listed all the same, for a
        // restore to say that it is missing.
        EXPECT_EQ(Lacking(), std::vector<std::string>{command == "67" ? "PhotoAlbum" : "APK"});
        EXPECT_EQ(PathExists(In("PhotoAlbum")), command != "67");
    };
    for (const char* id : {"..", "../../x", "a/../..", R"(..\\..\\x)", R"(a\u0000b)"})
        expectSkipped("67", R"({"AlbumID":")"s + id + "\"}");
    for (const char* package : {"", "..", "../../x", "a/b", R"(a\\b)", R"(a\u0000b)"})
        expectSkipped("13", R"({"APPPath":"/app/a","AppType":2,"PackageName":")"s + package + "\"}");
}

TEST_F(Backup, EveryItemGetsAUsableNameOfItsOwn)
{
    const auto repeat = [](std::size_t times, const std::string& text) {
        std::string repeated;
        while (times-- > 0)
            repeated += text;
        return repeated;
    };
    // Each pair is the name sent and the name saved. Only the last part of a path counts, and a
    // name taken already gets the next free number: with "a (1).jpg" and "a (2).jpg" in use,
    // "../a.jpg" becomes "a (3).jpg". Names with nothing usable fall back on the end of the item's
    // path, here its index. Names are cut to 255 bytes with number and extension included, 247 + 4
    // + 4, and never inside a character: 127 two-byte letters make 254.
    const std::pair<std::string, std::string> names[] = {
        {"a.jpg", "a.jpg"},
        {"sub/a.jpg", "a (1).jpg"},
        {"a (2).jpg", "a (2).jpg"},
        {"../a.jpg", "a (3).jpg"},
        {R"(x\\:*?\"><|\ry.mp4)", "xy.mp4"},
        {"notes", "notes"},
        {"notes", "notes (1)"},
        {"", "7"},
        {".", "8"},
        {"..", "9"},
        {R"(n\u0000ul.jpg)", "nul.jpg"},
        {".korvex-partial-1", "11"},
        {repeat(251, "l") + ".jpg", repeat(251, "l") + ".jpg"},
        {repeat(251, "l") + ".jpg", repeat(247, "l") + " (1).jpg"},
        {"e." + repeat(300, "x"), "e." + repeat(253, "x")},
        {"e." + repeat(300, "x"), "e." + repeat(249, "x") + " (1)"},
        {repeat(200, "é"), repeat(127, "é")},
    };
    // Neither the path nor the name of this item yields a usable name, which leaves "unnamed". No
    // answer is scripted for it, so the file is empty.
    std::string list = R"([{"Path":"/p/","ShowName":"?"})";
    Files expected = {{"photos/5/unnamed", ""}};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const std::string path = R"("Path":"/p/)" + std::to_string(i) + "\"";
        list += ",{" + path + R"(,"ShowName":")" + names[i].first + "\"}";
        // The item's path serves as its content, so a file saved under another item's name would
        // be noticed.
        script["27 {" + path + "}"] = {path};
        expected["photos/5/" + names[i].second] = path;
    }
    script["17"] = {list + "]"};

    EXPECT_EQ(BackUp(), 0);
    EXPECT_THAT(Contents(), IsSupersetOf(expected));
}

TEST_F(Backup, TenThousandPhotosOfOneNameAreAllSaved)
{
    constexpr std::size_t kCount = 10'000;
    std::string list;
    for (std::size_t i = 0; i < kCount; ++i)
        list.append(R"(,{"ShowName":"a.jpg","Path":")").append(std::to_string(i)).append("\"}");
    script["17"] = {"[" + list.substr(1) + "]"};
    // Only the last item has content. Finding it in "a (9999).jpg" shows that the numbers were
    // given in the order of the list, the first item keeping the plain name.
    script[R"(27 {"Path":"9999"})"] = {"the last"};

    EXPECT_EQ(BackUp(), 0);
    EXPECT_EQ(ListFiles(In("photos/5")).size(), kCount);
    EXPECT_EQ(ReadFile(In("photos/5/a (9999).jpg")), "the last");
}

TEST(BackupText, RemovalsAndLengthAreBounded)
{
    // The slash and 1000 of the 1001 question marks go, and one question mark stays: removal has a
    // bound, so a caller cannot count on a result free of such characters for input this long.
    EXPECT_EQ(RemoveInvalidChars("a/b" + std::string(1001, '?')), "ab?");
    EXPECT_EQ(RemoveInvalidChars(std::string(300, 'n')), std::string(255, 'n'));
}

// Both return 1, but only the first fills its target. The result therefore does not tell a caller
// whether the text was copied.
TEST(BackupText, OnlyTheNarrowConversionCopies)
{
    std::string narrow = "old";
    std::wstring wide = L"old";
    EXPECT_EQ(WStringToString("new", narrow), 1);
    EXPECT_EQ(StringToWString("new", wide), 1);
    EXPECT_EQ(narrow, "new");
    EXPECT_EQ(wide, L"old");
}

} // namespace
