// The local time zone of the platform.
#pragma once

#include "SysUtils.h"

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
