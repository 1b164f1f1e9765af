#include "QRGenerator.h"

#include "PhonePairing.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>

using namespace std::string_literals;

namespace {

// Twenty bytes at level H need version 3, which has 29 modules a side.
constexpr const char* kText = "twenty bytes of text";

class QRImage : public testing::Test {
protected:
    TempDir folder;
    std::string path = folder / "code.bmp";
};

TEST_F(QRImage, IsATopDownBitmapOfWholeModulesWithPaddedRows)
{
    constexpr std::size_t kRowSize = 872;
    ASSERT_TRUE(CQRGenerator::GenerateQRCode(kText, path, 300));
    const std::string large = ReadFile(path);
    ASSERT_EQ(large.size(), 252'934U);
    EXPECT_EQ(large.substr(0, 54), "BM\x06\xDC\x03\0"
                                   "\0\0\0\0"
                                   "\x36\0\0\0"
                                   "\x28\0\0\0"
                                   "\x22\x01\0\0"
                                   "\xDE\xFE\xFF\xFF"
                                   "\x01\0\x18\0"s +
                                       std::string(24, '\0'));
    // The top line begins and ends with the seven dark modules of a finder pattern.
    const std::string finderEdge(7 * 10 * 3, '\0');
    EXPECT_EQ(large.substr(54, finderEdge.size() + 1), finderEdge + "\xFF");
    EXPECT_EQ(large.substr(54 + kRowSize - finderEdge.size() - 3, finderEdge.size() + 3),
              "\xFF" + finderEdge + "\xFF\xFF");

    ASSERT_TRUE(CQRGenerator::GenerateQRCode(kText, path, 29));
    const std::string small = ReadFile(path);
    ASSERT_EQ(small.size(), 54U + 88 * 29);
    std::string enlarged;
    for (std::size_t line = 0; line < 290; ++line) {
        for (std::size_t pixel = 0; pixel < 290; ++pixel)
            enlarged.append(3, small[54 + line / 10 * 88 + pixel / 10 * 3]);
        enlarged += "\xFF\xFF";
    }
    EXPECT_TRUE(large.substr(54) == enlarged);
}

TEST_F(QRImage, APhoneReadsItAtEveryRowPadding)
{
    const std::string text = R"({"ip":["192.168.1.20","10.1.2.3","127.4.5.6"],"port":12203,"type":44})";
    constexpr int kModules = 49;
    for (const int scale : {4, 5, 6, 7}) {
        ASSERT_TRUE(CQRGenerator::GenerateQRCode(text, path, scale * kModules + 1));
        const phone::Desktop desktop = phone::ScanPairingCode(path);
        EXPECT_EQ(desktop.address, "127.4.5.6");
        EXPECT_EQ(desktop.port, 12203);
    }
}

TEST_F(QRImage, AnImpossibleImageLeavesTheEarlierFileAlone)
{
    WriteFile(path, "earlier");
    // 37845 is the first multiple of 29 whose file would pass 4 GiB.
    for (const int width : {28, 0, -1, -300, INT_MIN, 37845, INT_MAX})
        EXPECT_FALSE(CQRGenerator::GenerateQRCode(kText, path, width)) << width;
    EXPECT_FALSE(CQRGenerator::GenerateQRCode(std::string(1274, 'x'), path, 300));
    EXPECT_EQ(ReadFile(path), "earlier");
}

TEST_F(QRImage, AFailedWriteIsFalse)
{
    EXPECT_FALSE(CQRGenerator::GenerateQRCode(kText, "/dev/full", 300));
    EXPECT_FALSE(CQRGenerator::GenerateQRCode(kText, "/dev/full", 29)) << "small enough to fail only on closing";
}

} // namespace
