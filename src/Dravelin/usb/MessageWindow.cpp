#include "MessageWindow.h"

#include "Guarded.h"
#include "Pause.h"
#include "ToolOutput.h"
#include "string_utility.h"

#include <boost/make_shared.hpp>

#include <cstdio>

namespace {

using namespace std::chrono_literals;

constexpr const char* kListCommand =
    " lsusb -v |grep -Ei '(Configuration Descriptor|idVendor|idProduct|iSerial|iProduct)'";
constexpr const char* kListFile = "/tmp/Pendrel/usb.log";

std::vector<std::string> Split(const std::string& text, const char* delimiter)
{
    std::vector<std::string> pieces;
    ku::text::string_utility_t<char>::split_string(text, delimiter, pieces, false);
    return pieces;
}

/// A device's lines end where its first configuration begins.
std::vector<std::string> SplitAtConfigurations(std::string listing)
{
    const std::string heading = "Configuration Descriptor:";
    for (std::size_t at = 0; (at = listing.find(heading, at)) != std::string::npos; at += heading.size()) {
        const std::size_t end = at;
        while (at > 0 && listing[at - 1] == ' ')
            --at;
        listing.erase(at, end - at); // lsusb indents the heading.
    }
    return Split(listing, ("\n" + heading).c_str());
}

/// Null unless `piece` has the form
///     idVendor   0x18d1 Google Inc.
///     idProduct  0x4ee7 ...
///     iProduct        2 ...
///     iSerial         3 SERIAL
/// in which the serial may be missing.
boost::shared_ptr<USBDevice> ParseDevice(const std::string& piece)
{
    constexpr std::size_t kHexPrefixSize = 2;
    const std::vector<std::string> lines = Split(piece, "\n");
    if (lines.size() < 4)
        return {};
    const std::vector<std::string> vendor = Split(lines[0], " ");
    const std::vector<std::string> product = Split(lines[1], " ");
    const std::vector<std::string> serial = Split(lines[3], " ");
    if (vendor.size() < 3 || product.size() < 2)
        return {};

    auto device = boost::make_shared<USBDevice>();
    device->m_vid = std::string(vendor[1]).erase(0, kHexPrefixSize);
    device->m_pid = std::string(product[1]).erase(0, kHexPrefixSize);
    device->m_vendor = vendor[2];
    device->m_serial = serial.size() > 2 ? serial[2] : "";
    device->m_phoneId = device->m_serial;
    return device;
}

std::vector<boost::shared_ptr<USBDevice>> ParseListing(const std::string& listing)
{
    const std::vector<std::string> pieces = SplitAtConfigurations(listing);
    std::printf("device num is : %zu--------------------------\n", pieces.size());
    std::vector<boost::shared_ptr<USBDevice>> devices;
    for (const std::string& piece : pieces) {
        if (const auto device = ParseDevice(piece)) {
            std::printf("%s, %s, %s, %s-----------------\n", device->m_vid.c_str(), device->m_pid.c_str(),
                        device->m_vendor.c_str(), device->m_serial.c_str());
            devices.push_back(device);
        }
    }
    return devices;
}

} // namespace

CMessageWindow* CMessageWindow::get_instance()
{
    static CMessageWindow instance;
    return &instance;
}

CMessageWindow::~CMessageWindow()
{
    EndLoop();
}

bool CMessageWindow::Init(const std::string& name)
{
    InitDetection(name);
    return true;
}

void CMessageWindow::InitDetection(const std::string& /*name*/)
{
    EndLoop();
    m_stop = false;
    m_loop = std::thread([this] { RunGuarded([this] { RunLoop(); }); });
}

void CMessageWindow::EndLoop()
{
    Uninit();
    // A callback that ends the process brings the destructor onto the loop's own thread.
    if (m_loop.get_id() == std::this_thread::get_id())
        m_loop.detach();
    else if (m_loop.joinable())
        m_loop.join();
}

void CMessageWindow::RegWindowsMsg(boost::function<void()> callback)
{
    const std::lock_guard lock(m_mutex);
    m_callback.swap(callback);
}

int CMessageWindow::RunLoop()
{
    std::string previous;
    while (!m_stop) {
        const std::string listing = RunIntoFile(kListCommand, kListFile);
        if (previous.empty() || listing != previous) {
            previous = listing;
            TakeListing(listing);
        }
        Pause(1s);
    }
    return 0;
}

void CMessageWindow::TakeListing(const std::string& listing)
{
    auto devices = ParseListing(listing);
    std::unique_lock lock(m_mutex);
    m_allusbDevice = std::move(devices);
    const boost::function<void()> callback = m_callback;
    lock.unlock();
    if (callback) {
        std::puts("report device-------------------------------------------begin");
        RunGuarded(callback);
    }
}

std::vector<boost::shared_ptr<USBDevice>> CMessageWindow::Devices() const
{
    const std::lock_guard lock(m_mutex);
    return m_allusbDevice;
}
