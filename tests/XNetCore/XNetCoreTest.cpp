#include "XNetCore.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>

using testing::ElementsAre;

namespace {

// Moves at most three bytes a call.
struct SlowFile : INetCoreFile {
    long Read(void* buffer, std::size_t count) override
    {
        if (broken)
            return -1;
        count = content.copy(static_cast<char*>(buffer), std::min<std::size_t>(count, 3));
        content.erase(0, count);
        return count;
    }

    long Write(const void* bytes, std::size_t count) override
    {
        count = std::min<std::size_t>({count, 3, capacity - content.size()});
        content.append(static_cast<const char*>(bytes), count);
        return count;
    }

    std::string content;
    std::size_t capacity = 100;
    bool broken = false;
};

using Report = std::array<unsigned long, 4>;

class Transfer : public testing::Test {
protected:
    Transfer()
    {
        m_transfer.file = &m_file;
        m_transfer.user = &m_reports;
        m_transfer.progress = [](NetCore_State state, unsigned long total, unsigned long done, unsigned long chunk,
                                 void* user) {
            static_cast<std::vector<Report>*>(user)->push_back({static_cast<unsigned long>(state), total, done, chunk});
        };
    }

    std::size_t Download(std::string data) { return OnDownloadFile(data.data(), 1, data.size(), &m_transfer); }

    SlowFile m_file;
    std::vector<Report> m_reports;
    NetCore_Transfer m_transfer;
};

} // namespace

TEST(Requests, FailWithoutTouchingAnything)
{
    std::string response = "old";
    EXPECT_EQ(NetCore_Init(), 0);
    EXPECT_EQ(NetCore_HttpRequest("http://127.0.0.1/", "", response, nullptr, 0, 0), -1);
    EXPECT_EQ(NetCore_UploadFile("http://127.0.0.1/", "", nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(NetCore_DownloadFile("http://127.0.0.1/", "", nullptr, nullptr, nullptr, 0, nullptr), -1);
    EXPECT_EQ(response, "old");
}

TEST_F(Transfer, DownloadTakesItsSizeFromTheHeaderAndWritesEveryByte)
{
    for (std::string line : {"HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n", "Content-Length: 1:2\r\n",
                             "content-length: 5000000000\r\n", "Content-Length: 7\r\n"})
        EXPECT_EQ(OnHttpHead(line.data(), 1, line.size(), &m_transfer.header), line.size());

    EXPECT_EQ(Download("12345678"), 8U);
    EXPECT_EQ(m_file.content, "12345678");
    EXPECT_THAT(m_reports, ElementsAre(Report{1, 5000000000, 8, 8}));
}

TEST_F(Transfer, DownloadEndsShortWhenTheFileTakesNoMore)
{
    m_file.capacity = 4;
    EXPECT_EQ(Download("12345678"), 4U);
    EXPECT_EQ(m_transfer.done, 4U);
}

TEST_F(Transfer, ReportsOnlyOnceTheIntervalHasPassed)
{
    const auto start = std::chrono::system_clock::now();
    m_transfer.lastReport = start + std::chrono::hours(1);
    Download("12");
    m_transfer.lastReport = start - std::chrono::milliseconds(250);
    Download("3");
    EXPECT_THAT(m_reports, ElementsAre(Report{1, 0, 3, 1}));
    EXPECT_GE(m_transfer.lastReport, start);
}

TEST_F(Transfer, UploadIsAbortedByCancellingOrAReadError)
{
    int cancel = 0;
    char buffer[8] = {};
    m_file.content = "12345";
    m_transfer.total = 5;
    m_transfer.cancel = &cancel;
    EXPECT_EQ(OnUploadData(buffer, 1, sizeof buffer, &m_transfer), 3U);
    EXPECT_STREQ(buffer, "123");

    cancel = 1;
    EXPECT_EQ(OnUploadData(buffer, 1, sizeof buffer, &m_transfer), 268435456U);
    cancel = 0;
    m_file.broken = true;
    EXPECT_EQ(OnUploadData(buffer, 1, sizeof buffer, &m_transfer), 268435456U);
    EXPECT_THAT(m_reports, ElementsAre(Report{1, 5, 3, 3}));
}
