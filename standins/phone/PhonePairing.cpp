#include "PhonePairing.h"

#include "PhoneFiles.h"
#include "PhoneProtocol.h"
#include "PhoneSocket.h"

#include <zbar.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <sys/socket.h>

namespace phone {
namespace {

constexpr std::size_t kBmpPixelsField = 10;
constexpr std::size_t kBmpWidthField = 18;
constexpr std::size_t kBmpHeightField = 22;
constexpr std::size_t kBmpHeaderSize = 54;
constexpr unsigned char kWhite = 255;

struct Picture {
    int width;
    int height;
    std::vector<unsigned char> grey;
};

std::int32_t Field(const std::string& bmp, std::size_t offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, bmp.data() + offset, sizeof value);
    return value;
}

/// What the camera sees when a screen shows the 24-bit image: the image, and white all round it.
Picture Photograph(const std::string& bmp)
{
    if (bmp.size() < kBmpHeaderSize || bmp.compare(0, 2, "BM") != 0)
        throw std::runtime_error("the pairing code is not a BMP image");
    const std::size_t pixels = Field(bmp, kBmpPixelsField);
    const int width = Field(bmp, kBmpWidthField);
    const int height = std::abs(Field(bmp, kBmpHeightField));
    const bool topDown = Field(bmp, kBmpHeightField) < 0;
    const std::size_t rowSize = (width * 3 + 3) / 4 * 4;
    const int margin = width / 4;

    Picture picture{width + 2 * margin, height + 2 * margin, {}};
    picture.grey.assign(picture.width * picture.height, kWhite);
    for (int y = 0; y < height; ++y) {
        const std::size_t row = pixels + rowSize * (topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x)
            picture.grey[(margin + y) * picture.width + margin + x] = bmp.at(row + x * 3);
    }
    return picture;
}

std::string Decode(const Picture& picture)
{
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
    zbar::Image image(picture.width, picture.height, "Y800", picture.grey.data(), picture.grey.size());
    if (scanner.scan(image) < 1)
        throw std::runtime_error("the phone sees no QR code");
    return image.symbol_begin()->get_data();
}

} // namespace

Desktop ScanPairingCode(const std::string& bmpPath)
{
    const std::string text = Decode(Photograph(Load(bmpPath)));
    const Json::Value code = Parse(text);
    for (const Json::Value& address : code["ip"]) {
        if (code["type"] == static_cast<int>(Command::Pair) && address.asString().rfind("127.", 0) == 0)
            return {address.asString(), code["port"].asInt()};
    }
    throw std::runtime_error("not a pairing code with a loopback address: " + text);
}

void SendPairingNotice(const Desktop& desktop, const std::string& phoneAddress)
{
    const std::string notice = "GET /?type=" + std::to_string(static_cast<int>(Command::Pair)) + "&ip=" + phoneAddress +
                               " HTTP/1.1\r\nHost: " + desktop.address + "\r\nConnection: close\r\n\r\n";
    const Descriptor connection(Connect(desktop.address, desktop.port));
    LimitPatience(connection.Number());
    send(connection.Number(), notice.data(), notice.size(), MSG_NOSIGNAL);

    std::string reply;
    char piece[512];
    for (ssize_t size = 0; (size = recv(connection.Number(), piece, sizeof piece, 0)) > 0;)
        reply.append(piece, size);
    if (reply.rfind("HTTP/1.1 200", 0) != 0 || reply.find("OK", reply.find("\r\n\r\n")) == std::string::npos)
        throw std::runtime_error("the desktop did not accept the pairing notice: " + reply);
}

} // namespace phone
