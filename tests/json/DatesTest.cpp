#include "json/Dates.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "frame/DateUtils.h"
#include "json/Builder.h"
#include "json/Facade.h"
#include "tests/json/Written.h"

namespace {

// ctest runs these cases in Central European time, from the environment
// (TZ=CET-1CEST,M3.5.0,M10.5.0/3; Wine takes the zone from it too): one
// hour ahead of universal time in winter, two in summer.
class JSONDates : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TTimeZone::Local().GetUtcOffset(EncodeDate(2024, 1, 5)), 3600) << "run through ctest, which sets TZ";
        ASSERT_EQ(TTimeZone::Local().GetUtcOffset(EncodeDate(2024, 7, 5)), 7200) << "run through ctest, which sets TZ";
    }
};

TDateTime At(uint16_t Y, uint16_t Mo, uint16_t D, uint16_t H, uint16_t Mi, uint16_t S, uint16_t MS = 0) {
    return EncodeDate(Y, Mo, D) + EncodeTime(H, Mi, S, MS);
}

// The kind and the local value the recognition gives, or nothing.
String Recognised(const String& Text) {
    TDateTime Value = 0;
    TDataType Kind = dtNil;
    if (!TJSONDateManager::Check(Text, Value, Kind)) return String();
    const String Names[] = {L"Nil", L"", L"", L"", L"", L"", L"", L"", L"DateTime", L"Date", L"Time"};
    return Names[Kind] + L" " + FormatDateTime(L"yyyy-mm-dd hh:nn:ss.zzz", Value);
}

TEST_F(JSONDates, Recognition) {
    struct {
        String Text, Expected;
    } const Cases[] = {
        {L"2024-01-05", L"Date 2024-01-05 00:00:00.000"},
        {L"10:20:30", L"Time 1899-12-30 10:20:30.000"},
        {L"2024-01-05T10:20:30.123", L"DateTime 2024-01-05 10:20:30.123"},
        {L"2024-01-05T10:20:30.5", L"DateTime 2024-01-05 10:20:30.500"},
        {L"10:20:30.12", L"Time 1899-12-30 10:20:30.120"},
        {L" 2024-01-05 ", L"Date 2024-01-05 00:00:00.000"},
        {L"\t10:20:30\r\n", L"Time 1899-12-30 10:20:30.000"},
        {L"0001-01-01", L"Date 0001-01-01 00:00:00.000"},
        {L"9999-12-31T23:59:59.999", L"DateTime 9999-12-31 23:59:59.999"},
        // Before 1899-12-30 the time still counts forward from midnight.
        {L"1800-01-01T12:00:00", L"DateTime 1800-01-01 12:00:00.000"},
        // Universal time and offsets give local time.
        {L"2024-01-05T10:20:30Z", L"DateTime 2024-01-05 11:20:30.000"},
        {L"2024-07-05T10:20:30Z", L"DateTime 2024-07-05 12:20:30.000"},
        {L"2024-01-05T10:20:30.123Z", L"DateTime 2024-01-05 11:20:30.123"},
        {L"2024-01-05T10:20:30+02:00", L"DateTime 2024-01-05 09:20:30.000"},
        {L"2024-01-05T10:20:30-05:30", L"DateTime 2024-01-05 16:50:30.000"},
        {L"2024-12-31T23:30:00-01:00", L"DateTime 2025-01-01 01:30:00.000"},
        {L"2024-03-31T00:30:00Z", L"DateTime 2024-03-31 01:30:00.000"},
        {L"2024-03-31T01:30:00Z", L"DateTime 2024-03-31 03:30:00.000"},
        {L"10:20:30Z", L"Time 1899-12-30 11:20:30.000"},
        {L"00:30:00-01:00", L"Time 1899-12-30 02:30:00.000"},
        // A Z and an offset each convert: twice in all.
        {L"2024-01-05T10:20:30Z+02:00", L"DateTime 2024-01-05 10:20:30.000"},
        // A date's time takes a Z before and after its fraction, a time
        // alone only before it; each part comes in its place or not at all.
        {L"2024-01-05T10:20:30Z.123Z", L"DateTime 2024-01-05 12:20:30.123"},
        {L"2024-01-05T10:20:30Z.123", L"DateTime 2024-01-05 11:20:30.123"},
        {L"2024-01-05T10:20:30.12Z+01:00", L"DateTime 2024-01-05 11:20:30.120"},
        // Every part at once: the longest text that is a date.
        {L" 2024-01-05T10:20:30Z.123Z+01:00 ", L"DateTime 2024-01-05 12:20:30.123"},
        {L"2024-01-05T10:20:30.5+01:00", L"DateTime 2024-01-05 10:20:30.500"},
        {L"2024-01-05T10:20:30+99:99", L"DateTime 2024-01-01 06:41:30.000"},
        {L"10:20:30Z.5", L"Time 1899-12-30 11:20:30.500"},
        {L"10:20:30Z.5+01:00", L"Time 1899-12-30 11:20:30.500"},
        {L"10:20:30+01:00", L"Time 1899-12-30 10:20:30.000"},
        {L"10:20:30Z+01:00", L"Time 1899-12-30 11:20:30.000"},
        {L"10:20:30.9-01:00", L"Time 1899-12-30 12:20:30.900"},
        {L"\x01" L"2024-01-05\x01", L"Date 2024-01-05 00:00:00.000"},
        {L"10:20:30.123Z", L""},
        {L"2024-01-05T10:20:30Z+02:00Z", L""},
        {L"2024-01-05T10:20:30ZZ", L""},
        {L"2024-01-05T", L""},
        {L"2024-01-05T10:20:30.", L""},
        {L"10:20:30.", L""},
        {L"10:20:30T", L""},
        {L"10:2x 10:20:30", L""},
        {L"2024-01-05T24:00:00", L""},
        {L"10:20:30.0001", L""},
        {L"12024-01-05", L""},
        {L"024-01-05", L""},
        {L"2024-1-05", L""},
        {L"1:20:30", L""},
        {L"100:20:30", L""},
        {L"2024-01-05\u00a0", L""},
        {L"2024-01-0\U00010035", L""},
        // Not dates
        {L"2024-02-30", L""},
        {L"2024-02-30T10:00:00", L""},
        {L"2023-02-29", L""},
        {L"0000-01-01", L""},
        {L"2024-13-01", L""},
        {L"25:00:00", L""},
        {L"10:60:00", L""},
        {L"10:20:60", L""},
        {L"2024-01-05x", L""},
        {L"x2024-01-05", L""},
        {L"2024-01-05t10:20:30", L""},
        {L"2024-01-05 10:20:30", L""},
        {L"2024-01-05T10:20", L""},
        {L"2024-01-05T10:20:30.1234", L""},
        {L"2024-01-05T10:20:30+0200", L""},
        {L"20240105", L""},
        {L"1234", L""},
        {L"10:20", L""},
        {L"", L""},
        {L"\uff12024-01-05", L""},
        // Each part in its place, at the ends of the calendar and of the day
        // and across the changes of summer time.
        {L"2024-01-05T10:20:30", L"DateTime 2024-01-05 10:20:30.000"},
        {L"2024-02-29T23:59:59.999", L"DateTime 2024-02-29 23:59:59.999"},
        {L"1800-01-01T00:00:00Z", L"DateTime 1800-01-01 01:00:00.000"},
        {L"1899-12-29T23:59:59.5+01:00", L"DateTime 1899-12-29 23:59:59.500"},
        {L"1899-12-30T00:00:00-00:00", L"DateTime 1899-12-30 01:00:00.000"},
        {L"9999-12-31T23:59:59.999+01:00", L"DateTime 9999-12-31 23:59:59.999"},
        {L"2024-10-27T01:30:00Z", L"DateTime 2024-10-27 02:30:00.000"},
        {L"2024-10-27T00:59:59.9Z", L"DateTime 2024-10-27 02:59:59.900"},
        {L"2024-03-31T02:30:00", L"DateTime 2024-03-31 02:30:00.000"},
        {L"2024-01-05T10:20:30Z.1Z-00:00", L"DateTime 2024-01-05 13:20:30.100"},
        {L"2024-01-05T10:20:30.1Z", L"DateTime 2024-01-05 11:20:30.100"},
        {L"2024-01-05T10:20:30.01+23:59", L"DateTime 2024-01-04 11:21:30.010"},
        {L"2024-01-05T10:20:30Z-12:00", L"DateTime 2024-01-06 00:20:30.000"},
        {L"2024-01-05T10:20:30+00:60", L"DateTime 2024-01-05 10:20:30.000"},
        {L"2024-01-05T00:00:00.000", L"DateTime 2024-01-05 00:00:00.000"},
        {L"23:59:59.999+00:00", L"Time 1899-12-31 00:59:59.999"},
        {L"00:00:00.0-23:59", L"Time 1899-12-31 00:59:00.000"},
        {L"10:20:30Z.1-00:01", L"Time 1899-12-30 12:21:30.100"},
        {L"  2024-01-05T10:20:30.5Z  ", L"DateTime 2024-01-05 11:20:30.500"},
        {L"1600-02-29T12:00:00", L"DateTime 1600-02-29 12:00:00.000"},
        // Parts out of their place, too short or out of range.
        {L"2023-02-29T00:00:00", L""},
        {L"2024-01-05T23:59:60", L""},
        {L"10:20:30.99Z", L""},
        {L"10:20:30ZZ", L""},
        {L"10:20:30Z.", L""},
        {L"24:00:00", L""},
        {L"2024-01-05T10:20:30.123Z+01:00Z", L""},
        {L"2024-01-05T10:20:30+01:00.5", L""},
        {L"2024-00-10", L""},
        {L"2024-01-00", L""},
        {L"2024-04-31", L""},
        {L"1900-02-29", L""},
        {L"2024-01-05T1:20:30", L""},
        {L"2024-01-05T10:20:3", L""},
        {L"2024-01-05T10:20:30+1:00", L""},
        {L"2024-01-05T10:20:30+01:0", L""},
    };
    for (const auto& C : Cases) EXPECT_EQ(Recognised(C.Text), C.Expected) << C.Text;
}

// The day count itself, to the last bit: the day, and the time of day
// (with its fraction of a second) counted forward from the day's start,
// before 1899-12-30 as after it; then moved by a Z or an offset as
// IncMilliSecond moves it.
TEST_F(JSONDates, DayCountsRead) {
    const auto Forward = [](TDateTime Day, TDateTime Time) { return Day >= 0 ? Day + Time : Day - Time; };
    const auto Local = [](TDateTime Universal) { return TTimeZone::Local().ToLocalTime(Universal); };
    struct {
        String Text;
        TDateTime Expected;
    } const Cases[] = {
        {L"2024-01-05", EncodeDate(2024, 1, 5)},
        {L"1700-03-01", EncodeDate(1700, 3, 1)},
        {L"10:20:30", EncodeTime(10, 20, 30, 0)},
        {L"23:59:59.999", EncodeTime(23, 59, 59, 999)},
        {L"00:00:00.0", 0},
        {L"2024-01-05T10:20:30.123", Forward(EncodeDate(2024, 1, 5), EncodeTime(10, 20, 30, 123))},
        {L"1899-12-30T00:00:00.001", EncodeTime(0, 0, 0, 1)},
        {L"1899-12-29T23:59:59.999", Forward(EncodeDate(1899, 12, 29), EncodeTime(23, 59, 59, 999))},
        {L"1800-01-01T12:00:00.5", Forward(EncodeDate(1800, 1, 1), EncodeTime(12, 0, 0, 500))},
        {L"0001-01-01T00:00:00.01", Forward(EncodeDate(1, 1, 1), EncodeTime(0, 0, 0, 10))},
        {L"9999-12-31T23:59:59.999", Forward(EncodeDate(9999, 12, 31), EncodeTime(23, 59, 59, 999))},
        {L"1899-12-29T23:00:00.5-01:00", Local(EncodeTime(0, 0, 0, 500))},
        {L"1899-12-29T22:00:00Z", Local(Forward(EncodeDate(1899, 12, 29), EncodeTime(22, 0, 0, 0)))},
        {L"1899-12-29T22:00:00Z.25",
         IncMilliSecond(Local(Forward(EncodeDate(1899, 12, 29), EncodeTime(22, 0, 0, 0))), 250)},
    };
    for (const auto& C : Cases) {
        TDateTime Value = 0;
        TDataType Kind = dtNil;
        ASSERT_TRUE(ISO8601DateCheck(C.Text, Value, Kind)) << C.Text;
        EXPECT_EQ(Value, C.Expected) << C.Text;
    }
}

TEST_F(JSONDates, CheckKeepsTheArgumentsWhenNothingMatches) {
    TDateTime Value = 7;
    TDataType Kind = dtFloat;
    EXPECT_FALSE(TJSONDateManager::Check(L"no date", Value, Kind));
    EXPECT_FALSE(ISO8601DateCheck(L"no date", Value, Kind));
    EXPECT_EQ(Value, 7);
    EXPECT_EQ(Kind, dtFloat);
    EXPECT_TRUE(ISO8601DateCheck(L"2024-01-05", Value, Kind));
    EXPECT_EQ(Value, EncodeDate(2024, 1, 5));
    EXPECT_EQ(Kind, dtDate);
}

TEST_F(JSONDates, Writing) {
    const auto NullDate = std::make_shared<TJSONDate>(0, JSONDateFormat);
    NullDate->SetNull();
    struct {
        std::shared_ptr<IJSONAncestor> Value;
        String Local, Universal;
    } const Cases[] = {
        {std::make_shared<TJSONDateTime>(At(2024, 1, 5, 10, 20, 30, 123), JSONDateTimeFormat),
         L"\"2024-01-05T10:20:30.123\"", L"\"2024-01-05T09:20:30.123Z\""},
        {std::make_shared<TJSONDateTime>(At(2024, 7, 5, 0, 20, 30), JSONDateTimeFormat), L"\"2024-07-05T00:20:30.000\"",
         L"\"2024-07-04T22:20:30.000Z\""},
        {std::make_shared<TJSONDateTime>(At(2024, 3, 31, 3, 30, 0), JSONDateTimeFormat), L"\"2024-03-31T03:30:00.000\"",
         L"\"2024-03-31T01:30:00.000Z\""},
        // A date alone has no time of day to move.
        {std::make_shared<TJSONDate>(EncodeDate(2024, 1, 5), JSONDateFormat), L"\"2024-01-05\"", L"\"2024-01-05\""},
        {std::make_shared<TJSONTime>(EncodeTime(10, 20, 30, 0), JSONTimeFormat), L"\"10:20:30.000\"",
         L"\"09:20:30.000Z\""},
        {std::make_shared<TJSONDateTime>(At(2024, 1, 5, 10, 20, 30), L"dd.mm.yyyy hh:nn"), L"\"05.01.2024 10:20\"",
         L"\"05.01.2024 09:20Z\""},
        {NullDate, L"null", L"null"},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(Written(*C.Value, false, false), C.Local);
        EXPECT_EQ(Written(*C.Value, true, true), C.Universal);
    }

    // Dates are never indented.
    TJSONObject Object;
    Object.AddPair(L"d", Cases[3].Value);
    EXPECT_EQ(Written(Object, true, false), L"{\r\n  \"d\":\"2024-01-05\"\r\n}");
}

// The library's own formats are written as FormatDateTime makes them, at
// the ends of the calendar and of the day and beyond them; another format
// is FormatDateTime's.
TEST_F(JSONDates, WrittenAsFormatted) {
    const TDateTime Values[] = {0.0,
                                At(2024, 12, 31, 23, 59, 59, 999),
                                At(1, 1, 1, 0, 0, 0, 1),
                                At(9999, 12, 31, 23, 59, 59, 999),
                                At(1987, 6, 7, 8, 9, 10, 11),
                                -700000.5,
                                3e6,
                                1e300,
                                -1.25};
    const String Formats[] = {JSONDateTimeFormat, JSONDateFormat, JSONTimeFormat, L"dd.mm.yyyy hh:nn"};
    for (const String& Format : Formats) {
        for (const TDateTime Value : Values) {
            const TJSONDateTime Date(Value, Format);
            EXPECT_EQ(Written(Date), L"\"" + FormatDateTime(Format, Value) + L"\"") << Format << L" " << Value;
        }
    }
}

TEST_F(JSONDates, ReadAndWrittenAgain) {
    TDateTime Value;
    TDataType Kind;
    ASSERT_TRUE(TJSONDateManager::Check(L"2024-01-05T10:20:30Z", Value, Kind));
    const TJSONDateTime Date(Value, JSONDateTimeFormat);
    EXPECT_EQ(Written(Date, false, false), L"\"2024-01-05T11:20:30.000\"");
    EXPECT_EQ(Written(Date, false, true), L"\"2024-01-05T10:20:30.000Z\"");
}

// A date read from text writes the fields the text gave, which must be those
// its value decodes to; once the value is changed, or where a Z or an
// offset moved it, the value's own.
TEST_F(JSONDates, ReadFromTextAndWritten) {
    struct {
        String Text, Local, Universal;
    } const Cases[] = {
        {L"2024-01-05", L"2024-01-05", L"2024-01-05"},
        {L"10:20:30", L"10:20:30.000", L"09:20:30.000Z"},
        {L"10:20:30.12", L"10:20:30.120", L"09:20:30.120Z"},
        {L"2024-01-05T10:20:30.5", L"2024-01-05T10:20:30.500", L"2024-01-05T09:20:30.500Z"},
        {L"2024-07-05T00:20:30.007", L"2024-07-05T00:20:30.007", L"2024-07-04T22:20:30.007Z"},
        {L" 1700-01-02T00:00:00.001 ", L"1700-01-02T00:00:00.001", L"1700-01-01T23:00:00.001Z"},
        {L"9999-12-31T23:59:59.999", L"9999-12-31T23:59:59.999", L"9999-12-31T22:59:59.999Z"},
        {L"1800-01-01T12:00:00", L"1800-01-01T12:00:00.000", L"1800-01-01T11:00:00.000Z"},
        {L"2024-01-05T10:20:30Z", L"2024-01-05T11:20:30.000", L"2024-01-05T10:20:30.000Z"},
        {L"2024-01-05T10:20:30+02:00", L"2024-01-05T09:20:30.000", L"2024-01-05T08:20:30.000Z"},
        {L"2024-12-31T23:30:00-01:00", L"2025-01-01T01:30:00.000", L"2025-01-01T00:30:00.000Z"},
    };
    for (const auto& C : Cases) {
        const auto Read = TJsParser::ParseJSON(L"\"" + C.Text + L"\"", true);
        ASSERT_TRUE(Read && Read->DataType() >= dtDateTime) << C.Text;
        EXPECT_EQ(Written(*Read), L"\"" + C.Local + L"\"") << C.Text;
        EXPECT_EQ(Written(*Read, false, true), L"\"" + C.Universal + L"\"") << C.Text;
    }

    const auto Changed = [](const String& Text, const std::function<void(IJSONAncestor&)>& Change) {
        const auto Read = TJsParser::ParseJSON(Text, true);
        Change(*Read);
        return Written(*Read);
    };
    const TDateTime Later = At(2025, 2, 3, 4, 5, 6, 7);
    EXPECT_EQ(Changed(L"\"2024-01-05T10:20:30\"",
                      [&](IJSONAncestor& Date) { dynamic_cast<IJSONDateTime&>(Date).SetValue(Later); }),
              L"\"2025-02-03T04:05:06.007\"");
    EXPECT_EQ(Changed(L"\"2024-01-05\"", [&](IJSONAncestor& Date) { Date.SetAsVariant(VarFromDateTime(Later)); }),
              L"\"2025-02-03\"");
    const auto Facade = CreateJsObject(L"{\"t\":\"10:20:30\"}");
    Facade->SetTime(L"t", EncodeTime(11, 12, 13, 14));
    EXPECT_EQ(Facade->AsJSON(), L"{\"t\":\"11:12:13.014\"}");
}

TEST_F(JSONDates, TextOfTheValue) {
    const TJSONDateTime Date(At(2024, 1, 5, 10, 20, 30, 4), L"dd.mm.yyyy hh:nn:ss.zzz");
    EXPECT_EQ(Date.GetAsString(), L"05.01.2024 10:20:30.004");
    EXPECT_EQ(TJSONTime(At(2024, 1, 5, 7, 8, 9), JSONTimeFormat).GetAsString(), L"07:08:09.000");
    // A copy keeps the format after the value it was copied from is gone,
    // and one assigned over takes the other's.
    auto Original = std::make_unique<TJSONDateTime>(EncodeDate(2024, 1, 5), L"dd.mm.yyyy");
    TJSONDateTime Copy = *Original;
    TJSONDateTime Assigned(0, JSONDateTimeFormat);
    Assigned = *Original;
    Original.reset();
    EXPECT_EQ(Copy.GetAsString(), L"05.01.2024");
    EXPECT_EQ(Assigned.GetAsString(), L"05.01.2024");
    // A date read from text reports in the format it was read with.
    const auto Read = std::dynamic_pointer_cast<IJSONTime>(TJsParser::ParseJSON(L"\"07:08:09\"", true));
    ASSERT_TRUE(Read);
    EXPECT_EQ(Read->GetAsString(), L"07:08:09.000");
}

}  // namespace
