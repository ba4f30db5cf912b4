// Dates and times beyond SysUtils: the fields of a date-time at once, and
// the local time zone of the platform.
#pragma once

#include "SysUtils.h"

// DecodeDate's and DecodeTime's fields of Value, rounded once.
void DecodeDateTime(TDateTime Value, uint16_t& Year, uint16_t& Month, uint16_t& Day, uint16_t& Hour, uint16_t& Min,
                    uint16_t& Sec, uint16_t& MSec);

// Conversions between universal and local time, with the rules of daylight
// saving that hold on the date converted. A value the platform cannot
// convert (before 1601 on Windows, no date at all) has the offset 0.
class TTimeZone {
public:
    static const TTimeZone& Local();

    // Seconds by which the local time ALocalTime is ahead of universal time.
    int64_t GetUtcOffset(TDateTime ALocalTime) const;
    TDateTime ToLocalTime(TDateTime AUniversalTime) const;

private:
    TTimeZone() = default;
};
