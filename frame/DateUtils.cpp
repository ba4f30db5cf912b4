/*
 * Finds how far local time runs ahead of universal time at a given date, and shifts universal
 * times to local ones by it. Both public conversions go through OffsetAt, which splits the value
 * into fields of whole seconds and hands them to the platform's LocalOffset. FromUniversal says
 * which clock the fields were read from, as the same reading names a different moment on each.
 */
#include "DateUtils.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

namespace {

// The fields of a value, whole seconds; false for a value that is no date.
struct TFields {
    uint16_t Year, Month, Day, Hour, Min, Sec, MSec;
};

bool Decode(TDateTime Value, TFields& F) {
    DecodeDateTime(Value, F.Year, F.Month, F.Day, F.Hour, F.Min, F.Sec, F.MSec);
    return F.Year != 0;
}

#ifdef _WIN32

bool Seconds(const SYSTEMTIME& Time, int64_t& Result) {
    FILETIME File;
    if (!SystemTimeToFileTime(&Time, &File)) return false;
    // A FILETIME counts ticks of 100 nanoseconds, ten million to the second. Its starting point
    // cancels out when LocalOffset subtracts two of these.
    Result = static_cast<int64_t>((uint64_t(File.dwHighDateTime) << 32 | File.dwLowDateTime) / 10000000);
    return true;
}

// Local minus universal time at the moment F names, in universal time or in
// local time.
bool LocalOffset(const TFields& F, bool FromUniversal, int64_t& Offset) {
    const SYSTEMTIME Given = {F.Year, F.Month, 0, F.Day, F.Hour, F.Min, F.Sec, 0};
    SYSTEMTIME Other;
    const BOOL Done = FromUniversal ? SystemTimeToTzSpecificLocalTime(nullptr, &Given, &Other)
                                    : TzSpecificLocalTimeToSystemTime(nullptr, &Given, &Other);
    int64_t GivenSeconds, OtherSeconds;
    if (!Done || !Seconds(Given, GivenSeconds) || !Seconds(Other, OtherSeconds)) return false;
    Offset = FromUniversal ? OtherSeconds - GivenSeconds : GivenSeconds - OtherSeconds;
    return true;
}

#else

bool LocalOffset(const TFields& F, bool FromUniversal, int64_t& Offset) {
    std::tm Fields{};
    Fields.tm_year = F.Year - 1900;
    Fields.tm_mon = F.Month - 1;
    Fields.tm_mday = F.Day;
    Fields.tm_hour = F.Hour;
    Fields.tm_min = F.Min;
    Fields.tm_sec = F.Sec;
    Fields.tm_isdst = -1;  // the date decides
    tzset();
    // timegm reads the fields as universal time, mktime as local time; localtime_r then tells the
    // offset in force at that moment.
    const std::time_t Moment = FromUniversal ? timegm(&Fields) : std::mktime(&Fields);
    std::tm Local;
    if (!localtime_r(&Moment, &Local)) return false;
    Offset = Local.tm_gmtoff;
    return true;
}

#endif

int64_t OffsetAt(TDateTime Value, bool FromUniversal) {
    TFields F;
    int64_t Offset;
    // Offset is set only when both steps succeed, so it is not read otherwise.
    return Decode(Value, F) && LocalOffset(F, FromUniversal, Offset) ? Offset : 0;
}

}  // namespace

const TTimeZone& TTimeZone::Local() {
    static const TTimeZone Zone;
    return Zone;
}

int64_t TTimeZone::GetUtcOffset(TDateTime ALocalTime) const { return OffsetAt(ALocalTime, false); }

TDateTime TTimeZone::ToLocalTime(TDateTime AUniversalTime) const {
    // The offset is in seconds: 7200, two hours ahead, adds 7200000 milliseconds.
    return IncMilliSecond(AUniversalTime, OffsetAt(AUniversalTime, true) * 1000);
}
