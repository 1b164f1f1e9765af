#include "Stage.h"

#include <algorithm>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>

namespace fs = std::filesystem;

namespace stage {
namespace {

UniqueFd OpenLocked(const std::string& path, int lock)
{
    UniqueFd file(open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC));
    while (flock(file.Get(), lock) != 0 && errno == EINTR) {
    }
    return file;
}

// Each field is its length, a colon and its bytes; a line feed ends the row.
std::string Encode(const Row& row)
{
    std::string text;
    for (const std::string& field : row)
        text += std::to_string(field.size()) + ':' + field;
    return text + '\n';
}

Table Decode(const std::string& text)
{
    Table table;
    Row row;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '\n') {
            table.push_back(std::exchange(row, {}));
            ++at;
            continue;
        }
        const std::size_t colon = text.find(':', at);
        row.push_back(text.substr(colon + 1, std::stoul(text.substr(at, colon - at))));
        at = colon + 1 + row.back().size();
    }
    return table;
}

} // namespace

Table ReadTable(const std::string& path)
{
    return Decode(ReadUpTo(OpenLocked(path, LOCK_SH).Get()));
}

void AppendRow(const std::string& path, const Row& row)
{
    WriteAll(OpenLocked(path, LOCK_EX).Get(), Encode(row));
}

void UpdateTable(const std::string& path, const std::function<void(Table&)>& change)
{
    const UniqueFd file = OpenLocked(path, LOCK_EX);
    const Table before = Decode(ReadUpTo(file.Get()));
    Table table = before;
    change(table);
    if (table == before || ftruncate(file.Get(), 0) != 0)
        return;
    for (const Row& row : table)
        WriteAll(file.Get(), Encode(row));
}

Row ToRow(const BridgeDevice& device)
{
    return {device.serial, device.state, device.features, device.address, device.usb ? "usb" : "local"};
}

std::vector<BridgeDevice> ReadDevices(const std::string& folder)
{
    std::vector<BridgeDevice> devices;
    for (const Row& row : ReadTable(folder + kDevices))
        devices.push_back({row[0], row[1], row[2], row[3], row[4] == "usb"});
    return devices;
}

std::optional<BridgeAnswer> TakeAnswer(const std::string& folder, const std::string& serial, const std::string& line)
{
    std::optional<BridgeAnswer> answer;
    UpdateTable(folder + kAnswers, [&](Table& table) {
        auto best = table.end();
        for (auto row = table.begin(); row != table.end(); ++row) {
            const std::string& prefix = (*row)[1];
            if ((*row)[0] == serial && StartsWith(line, prefix) && (best == table.end() || prefix > (*best)[1]))
                best = row;
        }
        if (best == table.end())
            return;
        answer = BridgeAnswer{(*best)[2], (*best)[3], std::stoi((*best)[4])};
        const auto next = best + 1;
        if (next != table.end() && (*next)[0] == serial && (*next)[1] == (*best)[1])
            table.erase(best);
    });
    return answer;
}

std::string DeviceRoot(const std::string& folder, const std::string& serial)
{
    // A serial may hold any character.
    return folder + "/device-" + std::to_string(std::hash<std::string>()(serial));
}

std::string Resolve(const std::string& root, const std::string& path, LastLink lastLink)
{
    const fs::path local = root + fs::path("/" + path).lexically_normal().string();
    std::error_code failure;
    const fs::path real = fs::weakly_canonical(lastLink == LastLink::Follow ? local : local.parent_path(), failure);
    return !failure && StartsWith(real.string() + '/', root + '/') ? local.string() : std::string();
}

UniqueFd CreateFile(const std::string& root, const std::string& path, mode_t mode)
{
    const fs::path local = Resolve(root, path, LastLink::Keep);
    std::error_code ignored;
    fs::create_directories(local.parent_path(), ignored);
    unlink(local.c_str());
    return UniqueFd(open(local.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
}

std::string ReadUpTo(int fd, std::size_t limit)
{
    std::string bytes;
    char piece[16384];
    while (bytes.size() < limit) {
        const ssize_t count = TEMP_FAILURE_RETRY(read(fd, piece, std::min(sizeof piece, limit - bytes.size())));
        if (count <= 0)
            break;
        bytes.append(piece, count);
    }
    return bytes;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = TEMP_FAILURE_RETRY(write(fd, bytes.data(), bytes.size()));
        if (count < 0)
            return false;
        bytes.remove_prefix(count);
    }
    return true;
}

} // namespace stage
