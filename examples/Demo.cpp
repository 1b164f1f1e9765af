// The worked example of a host: it pairs with a phone, reads it, backs it up, restores the backup onto a second phone,
// and reaches that one over the cable. Host.cpp has the calls that set the add-in up. Whatever is done to a
// StandinPhone or a StandinBridge here is what the user and the phone would do.

#include "Console.h"
#include "Host.h"
#include "PhoneComparison.h"
#include "PhoneSamples.h"
#include "StandinBridge.h"
#include "StandinPhone.h"
#include "Workspace.h"

#include <boost/algorithm/string/join.hpp>
#include <boost/make_shared.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr int kPairingCodeWidth = 400;
constexpr int kReceived = 1; ///< The "MsgType" of a message that came in.
constexpr std::size_t kColumn = 20;
constexpr char kOldSerial[] = "KX4417";
constexpr char kNewSerial[] = "KX9052";

std::string Text(const Json::Value& object, const char* key)
{
    return object[key].asString();
}

std::string Padded(std::string text, std::size_t width)
{
    for (const char byte : text)
        width -= width > 0 && (byte & 0xC0) != 0x80; // Only the first byte of a UTF-8 character takes room.
    return text.append(width, ' ');
}

std::string NameOf(const Device& device)
{
    std::string name;
    Check(device->GetDeviceName(name), "GetDeviceName");
    return name;
}

// A list operation hands its JSON to a sink before it returns.
Json::Value Contacts(const Device& device)
{
    const auto list = boost::make_shared<ListKeeper>();
    std::string userText;
    Check(device->GetContact(list, userText), "GetContact");
    return ParseJson(list->Take());
}

Json::Value Messages(const Device& device)
{
    const auto list = boost::make_shared<ListKeeper>();
    std::string userText;
    Check(device->GetSMS(list, {}, userText), "GetSMS");
    return ParseJson(list->Take());
}

class Demo {
public:
    /// The working directory is the workspace, which the user knows as `folder`.
    explicit Demo(const std::string& folder);

    void Run();

private:
    Device Pair(StandinPhone& phone);
    void Describe(const Device& device);
    void ShowPersonalData(const Device& device);
    void BackUp(const Device& device);
    void ListBackup();
    void SeeOff(StandinPhone& phone, const Device& device);
    void Restore(const Device& device);
    void ComparePhones();
    Device PlugIn(const StandinPhone& phone);
    void UseCable(const Device& device);
    void ShowWhereToLook();

    IKorvexDevice::ProgressSink ProgressBar(const std::string& label);

    fs::path m_folder;
    std::string m_backup = fs::path(kBackupsFolder) / "old-phone";
    Console m_console{kDiagnostics};
    StandinBridge m_bridge;
    StandinPhone m_oldPhone{fs::path(kPhonesFolder) / "old", {"Mira's old phone", kOldSerial}};
    StandinPhone m_newPhone{fs::path(kPhonesFolder) / "new", {"Mira's new phone", kNewSerial}};
    Host m_host{BuiltAddinPath(), kDataFolder};
};

Demo::Demo(const std::string& folder) : m_folder(folder)
{
    phone::FillWithSamples(m_oldPhone.Storage());
}

void Demo::Run()
{
    m_console.Heading("Mira has a new phone. (Both phones are stand-ins: nothing leaves this computer.)");

    m_console.Heading("1. Pairing the old phone over Wi-Fi");
    m_host.Invoke("GenerateQRCode", {{"SavePath", kPairingCode}, {"Width", kPairingCodeWidth}});
    m_console.Say("The desktop shows a QR code.");
    const Device oldDevice = Pair(m_oldPhone);
    m_host.Watch(oldDevice);

    m_console.Heading("2. Reading it");
    ShowPersonalData(oldDevice);

    m_console.Heading("3. Backing it up");
    BackUp(oldDevice);
    ListBackup();
    SeeOff(m_oldPhone, oldDevice);

    m_console.Heading("4. Restoring onto the new, empty phone");
    const Device newDevice = Pair(m_newPhone);
    Restore(newDevice);
    Check(newDevice->DisConnectDevice(), "DisConnectDevice");

    m_console.Heading("5. Comparing the two phones");
    ComparePhones();

    m_console.Heading("6. Connecting the new phone by USB cable");
    UseCable(PlugIn(m_newPhone));

    m_console.Heading("All went well. To look at:");
    ShowWhereToLook();
}

Device Demo::Pair(StandinPhone& phone)
{
    phone.Pair(kPairingCode);
    Device device = m_host.Connect();
    m_console.Say("A phone scans the code and calls from " + phone.Address() + ".");
    Describe(device);
    return device;
}

void Demo::Describe(const Device& device)
{
    std::string json;
    Check(device->GetDeviceInfo(0, json), "GetDeviceInfo");
    const Json::Value info = ParseJson(json);
    Check(device->GetBatteryState(json), "GetBatteryState");
    const Json::Value battery = ParseJson(json);

    m_console.Say("Connected to " + Text(info, "DeviceName") + ": " + Text(info, "Brand") + " " + Text(info, "Model") +
                  ", Android " + Text(info, "SDKVersionName") + ", battery " +
                  std::to_string(battery["Power"].asInt()) + "%" +
                  (battery["ChargeState"].asBool() ? " and charging." : "."));
}

void Demo::ShowPersonalData(const Device& device)
{
    const Json::Value contacts = Contacts(device);
    m_console.Say(std::to_string(contacts.size()) + " contacts");
    for (const Json::Value& contact : contacts) {
        const std::string name = Text(contact, "FirstName") + " " + Text(contact, "LastName");
        m_console.Say("  " + Padded(name, kColumn) + Text(contact["Phone"][0], "Name"));
    }

    const Json::Value messages = Messages(device);
    m_console.Say(std::to_string(messages.size()) + " messages");
    for (const Json::Value& message : messages) {
        const std::string who = (message["MsgType"] == kReceived ? "from " : "to ") + Text(message, "ShowName");
        m_console.Say("  " + Padded(who, kColumn) + Text(message, "Content"));
    }
}

void Demo::BackUp(const Device& device)
{
    int cancel = 0; // A Cancel button would set this to 1.
    Check(device->Backup(m_backup, ProgressBar("Backup"), &cancel, nullptr), "Backup");
}

// The monitor reads backups without a phone.
void Demo::ListBackup()
{
    for (const Json::Value& backup : ParseJson(m_host.Invoke("GetAllBackupsInfo", {{"Path", kBackupsFolder}}))) {
        m_console.Say("The backup of " + Text(backup, "BackupDate") + " holds " +
                      std::to_string(backup["Size"].asInt64() / 1024) + " KiB:");
    }
    const Json::Value view = ParseJson(m_host.Invoke("ParseBackupViewInfo", {{"Path", m_backup}}));
    std::map<std::string, std::set<std::string>> folders;
    for (const Json::Value& file : view["Files"]) {
        const fs::path path = Text(file, "PhonePath");
        if (file["Type"] == FileType_File)
            folders[path.parent_path()].insert(path.filename());
    }
    for (const auto& [folder, names] : folders)
        m_console.Say("  " + Padded(folder, kColumn) + boost::algorithm::join(names, ", "));
}

void Demo::SeeOff(StandinPhone& phone, const Device& device)
{
    const std::string name = NameOf(device);
    phone.SayGoodbye();
    if (m_host.WaitForGoodbye() != device)
        throw std::runtime_error("the goodbye came from another phone");
    m_console.Say(name + " says goodbye.");
}

void Demo::Restore(const Device& device)
{
    std::string everything;
    Check(device->Restore(m_backup, everything, ProgressBar("Restore"), nullptr), "Restore");
}

void Demo::ComparePhones()
{
    m_console.Say("Personal data field by field, files byte by byte:");
    m_console.Say("  " + Padded("", kColumn) + "old  new");
    bool allSame = true;
    for (const auto& [what, onOld, onNew, same] : phone::Compare(m_oldPhone.Storage(), m_newPhone.Storage())) {
        m_console.Say("  " + Padded(what, kColumn) + Padded(std::to_string(onOld), 5) +
                      Padded(std::to_string(onNew), 5) + (same ? "the same" : "DIFFERENT"));
        allSame &= same;
    }
    if (!allSame)
        throw std::runtime_error("the new phone does not match the old");
    m_console.Say("A restore puts all photos into one album. E-books, voice memos, contact groups and");
    m_console.Say("other files are not part of a backup.");
}

Device Demo::PlugIn(const StandinPhone& phone)
{
    // A host ships these two: the debug-bridge server, which the add-in starts, and the companion's package.
    fs::create_symlink(BesideExecutable(kBridgeServer), kBridgeServer);
    fs::create_directory(kResourcesFolder);
    std::ofstream(fs::path(kResourcesFolder) / "pendrel.apk") << "Stands in for the companion application.\n";

    BridgeDevice cable{kNewSerial};
    cable.address = phone.Address();
    m_bridge.AddDevice(cable);

    // A pairing without an address stands for the phone on the cable.
    m_host.Invoke("QRCodeConnect", {{"Code", ""}});
    const std::map<int, std::string> steps = {
        {1, "Starting the debug-bridge server and looking for the phone..."},
        {3, "Installing the companion application..."},
        {4, "Starting it and forwarding its two ports..."},
    };
    return m_host.Connect(
        boost::make_shared<ProgressRelay>([&](int step, float, float) { m_console.Say(steps.at(step)); }));
}

void Demo::UseCable(const Device& device)
{
    Describe(device);
    m_console.Say("Read " + std::to_string(Messages(device).size()) + " messages through the cable.");

    // Over USB the result says nothing: the file does.
    std::string image = kScreenshot;
    std::string userText;
    device->GetScreenShortcut(image, {}, userText);
    if (!fs::exists(image))
        throw std::runtime_error("no screenshot arrived");
    m_console.Say("Took a screenshot.");
    Check(device->DisConnectDevice(), "DisConnectDevice");
}

void Demo::ShowWhereToLook()
{
    const std::pair<const char*, std::string> places[] = {
        {"the QR code", kPairingCode},   {"the backup", m_backup},          {"the two phones", kPhonesFolder},
        {"the screenshot", kScreenshot}, {"the diagnostics", kDiagnostics},
    };
    for (const auto& [what, path] : places)
        m_console.Say(Padded(what, kColumn) + (m_folder / path).string());
}

IKorvexDevice::ProgressSink Demo::ProgressBar(const std::string& label)
{
    return boost::make_shared<ProgressRelay>(
        [this, label](int, float position, float scale) { m_console.ShowProgress(label, position / scale); });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        std::cerr << "usage: demo FOLDER\n";
        return EXIT_FAILURE;
    }
    try {
        EnterWorkspace(argv[1]);
        fs::create_directory(kDataFolder);
        Demo(argv[1]).Run();
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::cerr << "The demo failed: " << error.what() << "\n";
        return EXIT_FAILURE;
    }
}
