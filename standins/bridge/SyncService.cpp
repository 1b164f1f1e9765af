#include "Server.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kMaxChunk = 65536;
constexpr std::size_t kMaxPath = 1024;

struct Header {
    explicit Header(const char* bytes) : id(bytes, 4), number(DecodeNumber(bytes + 4)) {}

    std::string id;
    std::uint32_t number;
};

/// Mode, size and time; all zero if there is no such file.
std::string Describe(const std::string& local)
{
    struct stat status {};
    if (lstat(local.c_str(), &status) != 0)
        status = {};
    return EncodeNumber(status.st_mode) + EncodeNumber(status.st_size) + EncodeNumber(status.st_mtime);
}

class SyncSession {
public:
    SyncSession(Client& client, std::string root) : m_client(client), m_root(std::move(root)) {}

    void Serve()
    {
        for (Header request = ReadHeader(); request.id != "QUIT"; request = ReadHeader()) {
            if (request.number > kMaxPath)
                return Fail("path too long");
            const std::string path = m_client.Read(request.number);
            stage::AppendRow(StageFolder() + stage::kSync, {request.id, path});
            if (request.id == "STAT")
                m_client.Send("STAT" + Describe(stage::Resolve(m_root, path, stage::LastLink::Keep)));
            else if (request.id == "LIST")
                List(stage::Resolve(m_root, path, stage::LastLink::Follow));
            else if (request.id == "RECV")
                SendFile(stage::Resolve(m_root, path, stage::LastLink::Follow));
            else if (request.id == "SEND")
                Receive(path.substr(0, path.rfind(',')), std::stoul(path.substr(path.rfind(',') + 1)));
            else
                return Fail("unknown request");
        }
    }

private:
    Header ReadHeader() { return Header(m_client.Read(kHeaderSize).data()); }

    void Fail(const std::string& reason) { m_client.Send("FAIL" + EncodeNumber(reason.size()) + reason); }

    void List(const fs::path& folder)
    {
        std::error_code failure;
        std::vector<std::string> names = {".", ".."};
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure))
            names.push_back(entry.path().filename());
        if (failure)
            names.clear();
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            m_client.Send(("DENT" + Describe(folder / name) + EncodeNumber(name.size())).append(name));
        m_client.Send("DONE" + std::string(16, '\0'));
    }

    void SendFile(const std::string& local)
    {
        const UniqueFd file(open(local.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!file)
            return Fail(std::strerror(errno));
        ssize_t count = 0;
        while ((count = read(file.Get(), &m_buffer[kHeaderSize], kMaxChunk)) > 0) {
            ("DATA" + EncodeNumber(count)).copy(m_buffer.data(), kHeaderSize);
            m_client.Send(std::string_view(m_buffer.data(), kHeaderSize + count));
        }
        if (count < 0)
            return Fail(std::strerror(errno));
        m_client.Send("DONE" + EncodeNumber(0));
    }

    /// Hands each chunk to `store` until that fails, which the client hears of at once. Gives the file's time.
    std::optional<std::uint32_t> ReceiveChunks(const std::function<bool(std::string_view)>& store)
    {
        bool stored = true;
        Header header = ReadHeader();
        while (header.id != "DONE") {
            if (header.id != "DATA" || header.number > kMaxChunk)
                throw Hangup();
            // Another header always follows, so one read fetches both.
            m_client.Read(m_buffer.data(), header.number + kHeaderSize);
            if (stored && !(stored = store(std::string_view(m_buffer.data(), header.number))))
                Fail("cannot write the file");
            header = Header(&m_buffer[header.number]);
        }
        return stored ? std::optional(header.number) : std::nullopt;
    }

    void Receive(const std::string& path, mode_t mode)
    {
        const UniqueFd file = stage::CreateFile(m_root, path);
        const std::string local = stage::Resolve(m_root, path, stage::LastLink::Keep);
        const auto time = ReceiveChunks([&](std::string_view chunk) {
            if (S_ISLNK(mode))
                return file && unlink(local.c_str()) == 0 && symlink(std::string(chunk).c_str(), local.c_str()) == 0;
            return file && stage::WriteAll(file.Get(), chunk);
        });
        if (!time)
            return;
        const timespec times[] = {{*time, 0}, {*time, 0}};
        if (fchmod(file.Get(), mode & ACCESSPERMS) != 0 ||
            utimensat(AT_FDCWD, local.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
            return Fail("cannot create the file");
        m_client.Send("OKAY" + EncodeNumber(0));
    }

    Client& m_client;
    std::string m_root;
    std::vector<char> m_buffer = std::vector<char>(kHeaderSize + kMaxChunk);
};

} // namespace

void ServeSync(Client& client, const BridgeDevice& device, const std::string&)
{
    client.SendOkay();
    SyncSession(client, stage::DeviceRoot(StageFolder(), device.serial)).Serve();
}
