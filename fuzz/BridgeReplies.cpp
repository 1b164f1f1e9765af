// The input is what a debug-bridge server sends. The name of the first section chooses a command, and each section's
// text is all that one connection receives. Version probes are answered as usual, unless by a section "version".

#include "Fence.h"
#include "Fuzzer.h"
#include "Loopback.h"
#include "RegHelp.h"
#include "TestSupport.h"
#include "commands/commandline.h"
#include "sync/sync_protocol.h"

#include <atomic>
#include <cstring>
#include <optional>
#include <thread>

#include <sys/socket.h>

namespace {

// What the photo holds before the command runs. CheckOutcome compares with it to tell whether a
// pull has replaced the file.
constexpr const char* kEarlierContent = "the only copy";

struct Command {
    const char* name;
    const char* line; ///< "." stands for the folder that MakeLocalFiles has filled.
};

// Local paths begin with a dot, by which WordsOf knows them; those that begin with a slash are the
// phone's and stay as they are.
constexpr Command kCommands[] = {
    {"devices", "devices"},
    {"forward", "forward tcp:0 tcp:1"},
    {"shell", "-s phone shell pm path a.b"},
    {"install", "install ./tree/a.apk"},
    {"install-multiple", "install-multiple ./tree/a.apk"},
    {"sideload", "sideload ./tree/a.apk"},
    {"bugreport", "bugreport ./tree"},
    {"pull", "pull /photo ./photo"},
    {"pull-folder", "pull -a /folder /other ./tree"},
    {"push", "push ./tree ./photo /sdcard"},
    {"sync", "-p ./tree sync data"},
};

/// Plays the sections to the connections as they come, on a thread of its own.
class Server {
public:
    // The thread reads `sections` by reference, so they must outlive the server.
    explicit Server(const std::vector<Section>& sections) : m_thread([this, &sections] { Serve(sections); }) {}

    ~Server()
    {
        // The flag is set before the connection that wakes the thread from Accept. The other way
        // round, the thread could take that connection for a client's and then wait for another
        // for good.
        m_stop = true;
        loopback::Connect(loopback::kLocalhost, Port());
        m_thread.join();
    }

    static int Port() { return loopback::PortOf(Listener()); }

private:
    // One for all inputs, or the ports would run out.
    static int Listener()
    {
        static const UniqueFd s_listener = loopback::Listen(loopback::kLocalhost, 0);
        return s_listener.Get();
    }

    static bool IsProbe(int client)
    {
        // The text has 16 characters and the array 17 bytes. At most 16 are read, so the last
        // stays NUL and strcmp has an end to find. The 000c is the length of "host:version", 12 in
        // hex.
        char request[sizeof "000chost:version"] = {};
        recv(client, request, sizeof request - 1, 0);
        return std::strcmp(request, "000chost:version") == 0;
    }

    void Serve(const std::vector<Section>& sections)
    {
        // Kept open, as closing with a request unread would take the reply away from the client.
        std::vector<UniqueFd> clients;
        auto next = sections.begin();
        for (;;) {
            const int client = clients.emplace_back(loopback::Accept(Listener())).Get();
            const bool probe = IsProbe(client);
            if (m_stop)
                return;
            std::string reply;
            // A probe uses up no section unless the next one is named "version"; another request
            // takes the next section whatever its name. Once the sections are used up, the reply
            // is empty and the client just sees the connection end.
            if (probe && (next == sections.end() || next->name != "version"))
                reply = "OKAY00040025";
            else if (next != sections.end())
                reply = (next++)->text;
            // MSG_NOSIGNAL keeps a client that has already hung up from killing the process with
            // SIGPIPE.
            send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            // Tells the client that the reply is over while the descriptor stays open.
            shutdown(client, SHUT_WR);
        }
    }

    std::atomic<bool> m_stop{false};
    // Declared last, so that the flag is initialised before the thread starts and reads it.
    std::thread m_thread;
};

void MakeLocalFiles(const std::string& folder)
{
    WriteFile(folder + "/photo", kEarlierContent);
    WriteFile(folder + "/tree/a.apk", "package");
    WriteFile(folder + "/tree/data/large", std::string(kMaxSyncChunk, 'x'));
}

Words WordsOf(const Command& command, const std::string& folder)
{
    Words words = split_commandline("-P " + std::to_string(Server::Port()) + " " + command.line).value();
    // The folder is put in after the split, so a blank in its path cannot break a word in two.
    // With the folder /tmp/x, "./tree/a.apk" becomes "/tmp/x/tree/a.apk", while "a.b" stays.
    for (std::string& word : words) {
        if (word[0] == '.')
            word.replace(0, 1, folder);
    }
    return words;
}

/// The file in the reply to a pull, if it is whole.
std::optional<std::string> FileIn(const std::string& reply)
{
    // The two acknowledgements are skipped unchecked, then any stat replies, up to the first
    // record of the file.
    std::size_t at = std::strlen("OKAYOKAY");
    while (at < reply.size() && reply.substr(at, sizeof kIdStat) == "STAT")
        at += sizeof(StatReply);

    std::string file;
    while (at + sizeof(syncmsg) <= reply.size()) {
        syncmsg record{};
        std::memcpy(&record, &reply[at], sizeof record);
        if (record.id != kIdData)
            return record.id == kIdDone ? std::optional(file) : std::nullopt;
        // A record may claim more than was sent. If it claims 10 bytes and 4 are left, substr
        // gives those 4, `at` lands beyond the end and the loop stops without a file, as no
        // closing record was seen.
        file += reply.substr(at + sizeof record, record.length);
        at += sizeof record + record.length;
    }
    return std::nullopt;
}

void CheckOutcome(const Section& first, bool succeeded, const std::string& output, const std::string& folder)
{
    // The command runs inside this process, so its own process id is the one to look for.
    for (const std::string& file : ListFiles(folder))
        Require(file.find(".pull-" + std::to_string(getpid())) == std::string::npos, "no partial file is left", file);

    if (first.name == "pull") {
        const std::string photo = ReadFile(folder + "/photo");
        const bool changed = photo != kEarlierContent;
        Require(succeeded || !changed, "a pull that fails leaves the earlier file");
        // An empty optional equals no string, so a changed photo also fails here if the reply held
        // no whole file.
        Require(!changed || photo == FileIn(first.text), "a pulled file is what the device sent, whole");
    } else if (first.name == "devices" && succeeded) {
        std::vector<ADBFindDeviceStr> phones;
        RegHelp::GetADBFindDevices(output, phones);
        // The tab ends the serial in the listing, so a serial cut short at its end does not pass:
        // "ab" is not found in "abc" and a tab.
        for (const ADBFindDeviceStr& phone : phones)
            Require(first.text.find(phone.serial + '\t') != std::string::npos, "only listed phones are found");
    }
}

void Run(const Command& command, const std::vector<Section>& sections)
{
    const TempDir scratch;
    MakeLocalFiles(scratch.Path());
    const Words words = WordsOf(command, scratch.Path());
    // Counted after WordsOf, whose call of Port opens the listener that stays open for all inputs.
    // Counted earlier, the listener would look like a leak on the first input.
    const std::size_t descriptors = CountDescriptors();
    std::string output;
    int status = 0;
    {
        // The inner scope ends the server, and with it the connections its thread holds, before
        // the descriptors are counted again.
        const Server server(sections);
        // True for the commands that write into the tree, "bugreport" and "pull-folder"; their
        // fence is drawn round the tree alone, so the photo beside it lies outside.
        const bool intoTree = words.back() == scratch / "tree";
        const Fence fence(intoTree ? words.back() : scratch.Path(), Server::Port());
        status = adb_commandline(words, output);
    }
    Require(CountDescriptors() == descriptors, "no descriptor is left open");
    CheckOutcome(sections.front(), status == 0, output, scratch.Path());
}

} // namespace

// The names in kCommands differ, so an input runs one command at most, and none if it has no
// sections or its first name is unknown.
void Fuzz(const std::string& input)
{
    const std::vector<Section> sections = SectionsOf(input);
    for (const Command& command : kCommands) {
        if (!sections.empty() && sections.front().name == command.name)
            Run(command, sections);
    }
}
