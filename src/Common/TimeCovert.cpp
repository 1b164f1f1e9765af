#include "TimeCovert.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <mutex>

namespace {

// In seconds from 1970.
constexpr std::time_t kEpoch1904 = -2082844800;
constexpr std::time_t kEpoch1970 = 0;
constexpr std::time_t kEpoch2001 = 978307200;

constexpr int kNoTimeZone = -1;

constexpr char kSlashPattern[] = "%d/%d/%d %d:%d:%d";
constexpr char kDashPattern[] = "%d-%d-%d %d:%d:%d";

// Counts come from the phone. Within this bound, some 30 million years, the year still fits an int.
constexpr double kLargestCount = 1e15;

std::string TimeText(std::time_t epoch, double secs, int tz)
{
    const double bounded = std::isnan(secs) ? 0 : std::clamp(secs, -kLargestCount, kLargestCount);
    const std::time_t moment = epoch + static_cast<std::time_t>(bounded) + tz;
    std::tm parts{};
    gmtime_r(&moment, &parts);

    char text[80];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

int UtcOffsetAt(std::time_t moment)
{
    // tzset follows a change of zone while the host runs. It has a lock of its own, but one that ThreadSanitizer
    // cannot see.
    static std::mutex zoneMutex;
    const std::lock_guard lock(zoneMutex);
    tzset();
    std::tm parts{};
    localtime_r(&moment, &parts);
    return static_cast<int>(parts.tm_gmtoff);
}

// The local wall clock, as seconds from 1970.
std::time_t WallClock()
{
    const std::time_t utc = std::time(nullptr);
    return utc + UtcOffsetAt(utc);
}

// Boost checks the range of a date's fields only after they have been cut to this type.
unsigned short DateField(int value)
{
    return std::clamp<int>(value, 0, std::numeric_limits<unsigned short>::max());
}

std::time_t ReadTime(const std::string& text, const char* pattern)
{
    if (text.empty())
        return WallClock();

    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::sscanf(text.c_str(), pattern, &year, &month, &day, &hour, &minute, &second);
    using boost::gregorian::date;
    const std::time_t days = (date(DateField(year), DateField(month), DateField(day)) - date(1970, 1, 1)).days();
    return ((days * 24 + hour) * 60 + minute) * 60 + second;
}

int OrLocalZone(int tz)
{
    return tz != 0 ? tz : CTimeCovert::GetTimeZone();
}

} // namespace

std::string CTimeCovert::LocalTimeSpanToString()
{
    return TimeText(kEpoch1970, WallClock(), 0);
}

std::string CTimeCovert::LocalTimeSpanToString_1970(double secs, int tz)
{
    return TimeText(kEpoch1970, secs, OrLocalZone(tz));
}

std::string CTimeCovert::LocalTimeSpanToString_2001(double secs, int tz)
{
    return TimeText(kEpoch2001, secs, OrLocalZone(tz));
}

std::string CTimeCovert::iTunesTimeSpanToString_1970(double secs, int tz)
{
    return TimeText(kEpoch1970, secs, tz);
}

std::string CTimeCovert::iTunesTimeSpanToString_2001(double secs, int tz)
{
    return TimeText(kEpoch2001, secs, tz);
}

std::string CTimeCovert::iTunesTimeSpanToString_1904(double secs, int tz)
{
    return TimeText(kEpoch1970, secs + kEpoch1904, tz);
}

double CTimeCovert::CurrentTimeToiTunesTimeSpan_1970(int tz)
{
    return WallClock() - kEpoch1970 - tz;
}

double CTimeCovert::CurrentTimeToiTunesTimeSpan_2001(int tz)
{
    return WallClock() - kEpoch2001 - tz;
}

double CTimeCovert::CurrentTimeToiTunesTimeSpan_1904(int tz)
{
    return WallClock() - kEpoch1904 - tz;
}

double CTimeCovert::CurrentTimeToiTunesTimeSpan_2001(double secs, int /*tz*/)
{
    return std::trunc(secs) - kEpoch2001;
}

double CTimeCovert::ConvertToPhotoTimeSpan(double secs)
{
    return std::trunc(secs) + kEpoch2001 - kEpoch1904;
}

double CTimeCovert::StringToTimeSpan_1970(const std::string& text, int tz)
{
    return ReadTime(text, kSlashPattern) - kEpoch1970 - tz;
}

double CTimeCovert::StringToTimeSpan_2001(const std::string& text, int tz)
{
    const char* pattern = text.find('-') != std::string::npos ? kDashPattern : kSlashPattern;
    return ReadTime(text, pattern) - kEpoch2001 - (tz == kNoTimeZone ? 0 : OrLocalZone(tz));
}

int CTimeCovert::GetTimeZone()
{
    return UtcOffsetAt(std::time(nullptr));
}
