// Date, time and date-time values, written as ISO 8601 text in local or
// universal time, and the recognition of such text when reading.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "Values.h"

// The formats read dates get. The colons are quoted and no date separator
// is used, so the text does not depend on the locale.
inline const String JSONDateTimeFormat = L"yyyy-mm-dd\"T\"hh\":\"mm\":\"ss.zzz";
inline const String JSONDateFormat = L"yyyy-mm-dd";
inline const String JSONTimeFormat = L"hh\":\"mm\":\"ss.zzz";

// The format of a date value: one of the formats above is referred to, as
// every date read from text has one, and any other text is kept as a copy.
class TDateFormat {
public:
    TDateFormat(const String& Text) : FText(IsShared(Text) ? &Text : new String(Text)) {}
    TDateFormat(const TDateFormat& Other) : TDateFormat(*Other.FText) {}
    TDateFormat& operator=(const TDateFormat& Other) {
        TDateFormat Copy(Other);
        std::swap(FText, Copy.FText);
        return *this;
    }
    ~TDateFormat() {
        if (!IsShared(*FText)) delete FText;
    }

    operator const String&() const { return *FText; }

private:
    static bool IsShared(const String& Text) {
        return &Text == &JSONDateTimeFormat || &Text == &JSONDateFormat || &Text == &JSONTimeFormat;
    }

    const String* FText;
};

// The fields a date value shows in the library's own formats, as the text it
// was read from gives them, so that writing the value need not decode its
// day count again. Unknown (Known 0) for a value made otherwise, changed
// since, or moved from the text's time by a Z or an offset.
struct TDateFields {
    uint64_t Year : 14, Month : 4, Day : 5, Hour : 5, Min : 6, Sec : 6, MSec : 10, Known : 1;
};

template <class T>
class IJSONBaseDate : public virtual IJSONValue<T> {
public:
    virtual String GetAsString() const = 0;
};

class IJSONDateTime : public virtual IJSONBaseDate<TDateTime> {};
class IJSONDate : public virtual IJSONBaseDate<TDate> {};
class IJSONTime : public virtual IJSONBaseDate<TTime> {};

// A day-count value with the date format it is written with.
template <class T>
class TJSONBaseDate : public TJSONValue<T>, public virtual IJSONBaseDate<T> {
public:
    TJSONBaseDate(T Value, const String& Format, TDateFields Fields = {})
        : TJSONValue<T>(Value), FFormat(Format), FFields(Fields) {}

    // The fields kept from the text no longer show the new value.
    void SetValue(const T& Value) override {
        this->FData = Value;
        FFields = {};
    }

    // Formatted with the default format settings.
    String GetAsString() const override;
    // Quoted; in universal time with a Z after the text when the writer asks
    // for universal time, except a date alone, which has no time of day to
    // move and is written as it is. The formatted text is not escaped.
    void AsJSONString(TJSONWriter& Str) const override;

protected:
    TDateFormat FFormat;

private:
    TDateFields FFields;
};

// TDateTime, TDate and TTime are one type here, so the three share one base.
extern template class TJSONBaseDate<TDateTime>;

class TJSONDateTime : public TJSONBaseDate<TDateTime>, public virtual IJSONDateTime {
public:
    using TJSONBaseDate::TJSONBaseDate;
};

class TJSONDate : public TJSONBaseDate<TDate>, public virtual IJSONDate {
public:
    using TJSONBaseDate::TJSONBaseDate;
};

class TJSONTime : public TJSONBaseDate<TTime>, public virtual IJSONTime {
public:
    using TJSONBaseDate::TJSONBaseDate;
};

// True when it recognises Text; it then sets the value and its kind.
using TJSONDateTimeCheckCallBack = std::function<bool(const String& Text, TDateTime& AValue, TDataType& Typ)>;

// The registry of date checks. The library registers ISO8601DateCheck at
// start-up and nothing else.
class TJSONDateManager {
public:
    // The first check that recognises Data decides; false when none does.
    static bool Check(const String& Data, TDateTime& AValue, TDataType& Typ);
};

// ISO 8601 dates (2024-01-05), times (10:20:30) and date-times
// (2024-01-05T10:20:30), the times with up to three digits of fraction, Z
// and an offset (+02:00). A Z or an offset converts the value from universal
// to local time, each in turn. Blanks around the text are allowed.
bool ISO8601DateCheck(const String& Text, TDateTime& AValue, TDataType& Typ);
// Whether Text may read as ISO 8601 at all, asked before the reading: it
// starts with a digit, or with a blank or control character that the
// reading passes over.
inline bool MayBeISO8601(std::wstring_view Text) {
    return !Text.empty() && (Text[0] <= L' ' || (Text[0] >= L'0' && Text[0] <= L'9'));
}
// The same as ISO8601DateCheck, with the fields the value shows, known
// when the text has no Z and no offset.
bool ISO8601DateCheckWithFields(std::wstring_view Text, TDateTime& AValue, TDataType& Typ, TDateFields& Fields);
