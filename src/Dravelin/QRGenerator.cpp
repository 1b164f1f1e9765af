#include "QRGenerator.h"

#include <qrencode.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kHeadersSize = kFileHeaderSize + kInfoHeaderSize;
constexpr int kBytesPerPixel = 3;
constexpr char kLight = '\xFF';
constexpr char kDark = '\0';

/// The measures of the square image.
struct Image {
    Image(int modules, int wantedWidth) : scale(wantedWidth / modules), side(modules * scale) {}

    std::uint64_t RowSize() const { return (side * kBytesPerPixel + 3) / 4 * 4; }
    std::uint64_t FileSize() const { return kHeadersSize + RowSize() * side; }
    bool IsPossible() const { return scale > 0 && FileSize() <= std::numeric_limits<std::uint32_t>::max(); }

    std::int64_t scale;
    std::int64_t side;
};

std::string Headers(const Image& image)
{
    std::string bytes = "BM";
    const auto add = [&bytes](int size, std::uint64_t value) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>(value >> (8 * i));
    };
    add(4, image.FileSize());
    add(4, 0); // reserved
    add(4, kHeadersSize);
    add(4, kInfoHeaderSize);
    add(4, image.side);
    add(4, -image.side); // A negative height puts the top row first.
    add(2, 1);           // planes
    add(2, 8 * kBytesPerPixel);
    bytes.resize(kHeadersSize); // No compression, resolution or palette.
    return bytes;
}

std::string PixelRow(const QRcode& symbol, int moduleRow, const Image& image)
{
    std::string row;
    for (int column = 0; column < symbol.width; ++column) {
        const bool dark = symbol.data[moduleRow * symbol.width + column] & 1;
        row.append(image.scale * kBytesPerPixel, dark ? kDark : kLight);
    }
    row.resize(image.RowSize(), kLight);
    return row;
}

/// A row at a time, so that a huge width costs the host no memory.
bool WriteImage(std::FILE* file, const QRcode& symbol, const Image& image)
{
    const auto write = [file](const std::string& bytes) {
        return std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    };
    bool written = write(Headers(image));
    for (int moduleRow = 0; written && moduleRow < symbol.width; ++moduleRow) {
        const std::string row = PixelRow(symbol, moduleRow, image);
        for (int line = 0; written && line < image.scale; ++line)
            written = write(row);
    }
    return written;
}

} // namespace

bool CQRGenerator::GenerateQRCode(const std::string& text, const std::string& bmpPath, int width)
{
    constexpr int kSmallestVersion = 0;
    constexpr int kCaseSensitive = 1;
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> symbol(
        QRcode_encodeString(text.c_str(), kSmallestVersion, QR_ECLEVEL_H, QR_MODE_8, kCaseSensitive), QRcode_free);
    if (!symbol)
        return false;
    const Image image(symbol->width, width);
    if (!image.IsPossible())
        return false;

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(bmpPath.c_str(), "wb+e"), std::fclose);
    return file && WriteImage(file.get(), *symbol, image) && std::fclose(file.release()) == 0;
}
