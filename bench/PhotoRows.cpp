// Backing a phone's photos up, and restoring them onto an empty one.

#include "Desktop.h"
#include "Rows.h"
#include "Samples.h"

#include <filesystem>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPhotoSize = 200'000;
constexpr char kPictures[] = "/sdcard/Pictures";
constexpr const char* kAlbums[] = {"Camera", "Camera", "Camera", "Chats", "Screenshots"};

/// An old phone, its backup and a new phone. A trial runs the operation, or if it is given one a replay `instead`.
class Move {
public:
    Move(const Desktop& desktop, int photos)
        : m_backup("backup-" + std::to_string(photos)), m_old("old-" + std::to_string(photos)),
          m_new("new-" + std::to_string(photos)), m_oldDevice(desktop.PairAndConnect(m_old)),
          m_newDevice(desktop.PairAndConnect(m_new))
    {
        for (int index = 0; index < photos; ++index) {
            m_old.Storage().Add(phone::Kind::Photo, kAlbums[index % std::size(kAlbums)],
                                "IMG_" + std::to_string(10'000 + index) + ".jpg", SampleBytes(kPhotoSize, index));
        }
        m_digest = Digest(m_old.Storage().Local(kPictures));
        RequireSuccess(BackUpInto(m_backup), "a backup to restore from");
    }

    Cost Backup(const Recorder::Replay& instead)
    {
        const std::string folder = "new-backup";
        for (const char* album : kAlbums)
            fs::create_directories(folder + "/photos/" + album); // A replay makes no folders.
        const Cost cost = Copy(m_old, folder + "/photos", instead, [&] { return BackUpInto(folder); });
        fs::remove_all(folder);
        return cost;
    }

    Cost Restore(const Recorder::Replay& instead)
    {
        const std::string album = m_new.Storage().Local(kPictures) + "/Camera";
        std::string everything;
        const Cost cost = Copy(m_new, album, instead,
                               [&] { return m_newDevice->Restore(m_backup, everything, m_progress, nullptr); });
        fs::remove_all(album);
        fs::create_directory(album);
        return cost;
    }

private:
    XErrorcode BackUpInto(std::string folder) { return m_oldDevice->Backup(folder, m_progress, &m_cancel, nullptr); }

    Cost Copy(StandinPhone& phone, const std::string& target, const Recorder::Replay& instead,
              const std::function<XErrorcode()>& operation) const
    {
        phone.Controls().ForgetReceived();
        sync(); // Or the disk would still be busy with the round before.
        std::string reply;
        const Cost cost =
            Time([&] { instead ? instead(reply) : RequireSuccess(operation(), "success in copying to " + target); });
        Require(Digest(target) == m_digest, "every photo, unchanged, in " + target);
        return cost;
    }

    std::string m_backup;
    StandinPhone m_old;
    StandinPhone m_new;
    Device m_oldDevice;
    Device m_newDevice;
    IKorvexDevice::ProgressSink m_progress = boost::make_shared<ProgressRelay>([](int, float, float) {});
    int m_cancel = 0;
    std::size_t m_digest = 0;
};

} // namespace

void PhotoRows(const Plan& plan, const Table& table)
{
    const Desktop desktop;
    Move whole(desktop, plan.photos);
    Move tenth(desktop, plan.photos / 10);

    const auto measure = [&](const std::string& operation, Cost (Move::*run)(const Recorder::Replay&)) {
        const std::string name = operation + ", " + Count(plan.photos) + " photos of 200 KB";
        const Trial work = [&] { return (whole.*run)(nullptr); };
        const Trial floor = [&, replay = desktop.service->Record(work)] { return (whole.*run)(replay); };
        const Trial small = [&] { return (tenth.*run)(nullptr); };
        table.Time(name, "its requests, straight to the host", InTurn(plan.longRounds, work, floor), 1.10);
        table.Growth(name, plan.photos, InTurn(plan.growthRounds, work, small));
    };
    measure("`Backup`", &Move::Backup);
    measure("`Restore`", &Move::Restore);
}
