#pragma once

#include <string>

/// Converts between time text, as in "2024/03/05 07:08:09", and seconds since 1904, 1970 or 2001. A count is cut to
/// whole seconds, `tz` is local time minus UTC in seconds, and the current time is that of the local wall clock.
class CTimeCovert {
public:
    /// The current time.
    static std::string LocalTimeSpanToString();

    /// The epoch plus `secs` plus `tz`, where a `tz` of 0 stands for GetTimeZone().
    static std::string LocalTimeSpanToString_1970(double secs, int tz);
    static std::string LocalTimeSpanToString_2001(double secs, int tz);

    /// The epoch plus `secs` plus `tz`. No count makes these fail.
    static std::string iTunesTimeSpanToString_1970(double secs, int tz);
    static std::string iTunesTimeSpanToString_2001(double secs, int tz);
    static std::string iTunesTimeSpanToString_1904(double secs, int tz);

    /// The current time, less the epoch, less `tz`.
    static double CurrentTimeToiTunesTimeSpan_1970(int tz);
    static double CurrentTimeToiTunesTimeSpan_2001(int tz);
    static double CurrentTimeToiTunesTimeSpan_1904(int tz);

    /// Turns a count from 1970 into one from 2001. `tz` is not used.
    static double CurrentTimeToiTunesTimeSpan_2001(double secs, int tz);

    /// Turns a count from 2001 into one from 1904.
    static double ConvertToPhotoTimeSpan(double secs);

    /// The time of `text`, or the current time if it is empty, less the epoch, less `tz`. Throws std::out_of_range
    /// for a date that does not exist.
    static double StringToTimeSpan_1970(const std::string& text, int tz);

    /// The same, but the date may also be written with dashes, and a `tz` of 0 stands for GetTimeZone() and -1 for 0.
    static double StringToTimeSpan_2001(const std::string& text, int tz);

    static int GetTimeZone();
};
