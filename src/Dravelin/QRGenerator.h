#pragma once

#include <string>

class CQRGenerator {
public:
    /// Writes `text` as a QR code into a 24-bit BMP file, black on white and without a margin, at the largest whole
    /// number of pixels per module that fits `width`. True only if the whole file was written. No file is touched if
    /// the text is too long for a QR code, or if `width` gives no pixels or more than the format holds.
    static bool GenerateQRCode(const std::string& text, const std::string& bmpPath, int width);
};
