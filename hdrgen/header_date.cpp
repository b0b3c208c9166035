/*
 * Produces the header's date text. With SOURCE_DATE_EPOCH unset or empty it uses the local time
 * now. Otherwise it reads the value as strict decimal seconds, splits them into whole days, turned
 * into a Gregorian date, and the rest of the day, turned into hours, minutes and seconds, in ctime
 * form.
 */
#include "hdrgen/header_date.h"

#include <cstdio>

#include "host/tools/host_clock.h"

namespace hdrgen {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

struct CivilDate {
    int64_t year;
    int month;  // 1 to 12
    int day;    // 1 to 31
};

// The proleptic Gregorian date of a day counted from 1970-01-01 (day >= 0),
// by eras of 400 years (146097 days), each starting on 1 March.
CivilDate civil_from_days(int64_t day) {
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. Day 0 gives z = 719468, era 4,
    // doe 135080, yoe 369, doy 306 and mp 10, which comes out as 1970-01-01.
    const int64_t z = day + 719468;  // days from 0000-03-01
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;                                       // day of era
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // year of era
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);  // day of year from March
    const int64_t mp = (5 * doy + 2) / 153;                       // month from March
    CivilDate date{};
    date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March: 0 to 9 are March to December, and 10 and 11 are January and
    // February of the next year, so the year gains 1 below.
    date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    date.year = yoe + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

}  // namespace

bool parse_source_date_epoch(const char *text, int64_t &seconds) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    int64_t value = 0;
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        value = value * 10 + (*p - '0');
        // Checking after every digit keeps the value at most kLastDateSecond * 10 + 9, so it
        // cannot overflow int64_t.
        if (value > kLastDateSecond) {
            return false;
        }
    }
    seconds = value;
    return true;
}

void utc_date_text(int64_t t, char *out, size_t len) {
    // Indexed by day % 7 because day 0, 1970-01-01, was a Thursday.
    static const char kDays[7][4] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (len == 0) {
        return;
    }
    const int64_t day = t / kSecondsPerDay;
    const int64_t second = t % kSecondsPerDay;
    const CivilDate date = civil_from_days(day);
    // For example, t = 86399 gives day 0 and second 86399, which is "Thu Jan  1 23:59:59 1970\n".
    std::snprintf(out, len, "%s %s %2d %02d:%02d:%02d %lld\n", kDays[day % 7],
                  kMonths[date.month - 1], date.day, static_cast<int>(second / 3600),
                  static_cast<int>(second / 60 % 60), static_cast<int>(second % 60),
                  static_cast<long long>(date.year));
}

bool header_date(const char *epoch, char *out, size_t len) {
    if (len == 0) {
        return false;
    }
    // Emptied first, so a rejected epoch leaves out empty.
    out[0] = '\0';
    if (epoch == nullptr || *epoch == '\0') {
        host_clock::ctime_text(host_clock::now(), out, len);
        return true;
    }
    int64_t seconds = 0;
    if (!parse_source_date_epoch(epoch, seconds)) {
        return false;
    }
    utc_date_text(seconds, out, len);
    return true;
}

}  // namespace hdrgen
