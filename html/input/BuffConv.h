// The converters of the code-page list: single-byte code pages, UTF-8 and
// UTF-7, and the Chinese, Japanese and Korean code pages. Each returns one
// 16-bit character per call (a character beyond U+FFFF as two calls' surrogate
// pair, never a lone surrogate), and 0 at the end of the data.
#pragma once

#include <array>

#include "html/input/BuffConvArrays.h"
#include "html/input/HtmlBuffer.h"

// ---- Single-byte and Unicode ------------------------------------------------

class TBuffConvSingleByte;
using TBuffSingleByteDecoder = TBuffChar (*)(const TBuffConvSingleByte& Self, Byte B);

// A decoder routine of its own for a few ISO 8859 parts and IBM pages; the
// platform's conversion, one byte at a time, for every other code page.
// Each byte is decoded once: its character is kept for the next time the
// byte comes (the routine's answer for a byte does not change), and bytes
// all decoded before are looked up sixteen at a time.
class TBuffConvSingleByte : public TBuffBaseConverter {
public:
    TBuffConverterClass ClassType() const override { return &NewConverter<TBuffConvSingleByte>; }
    TBuffChar NextChar() override;
    int32_t DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) override;

protected:
    void Prepare() override;

private:
    template <class TUnits>
    TBuffChar DecodeOne(TUnits& Units);
    TBuffChar DecodeByte(Byte B);
#ifdef __SSE2__
    // Stores the kept characters of the sixteen bytes from Bytes in Chars;
    // false when one of the bytes is not decoded yet (or decodes to
    // NotDecoded), whose characters the caller then decodes in order.
    bool LookUpSixteen(TBuffPointer Bytes, TBuffChar* Chars) const;
#endif
    void SelectDecoder();
    static TBuffChar DecodeByteViaSystem(const TBuffConvSingleByte& Self, Byte B);

    TBuffSingleByteDecoder FDecoder = &DecodeByteViaSystem;
    // What FByteMap holds for a byte not decoded yet: a noncharacter, which
    // no code page should give; a byte that does decode to it is looked up
    // through DecodeByte, one by one, every time.
    static constexpr TBuffChar NotDecoded = 0xFFFF;
    ThtAnsiCharMap FByteMap{};             // the characters of the bytes decoded so far, else NotDecoded
    std::array<bool, 256> FByteDecoded{};  // which bytes FByteMap holds
};

// The 256 characters of code page 29001.
class TBuffConvSingleByteMap : public TBuffConverter {
public:
    TBuffConverterClass ClassType() const override { return &NewConverter<TBuffConvSingleByteMap>; }
    TBuffChar NextChar() override;
    int32_t DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) override;

protected:
    void Prepare() override;

private:
    template <class TUnits>
    TBuffChar DecodeOne(TUnits& Units);
    ThtAnsiCharMap FMap{};
};

// A table for bytes 80 to FF; the bytes below pass unchanged.
class TBuffConvHighMap : public TBuffConverter {
public:
    TBuffConverterClass ClassType() const override { return &NewConverter<TBuffConvHighMap>; }
    TBuffChar NextChar() override;
    int32_t DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) override;

protected:
    void Prepare() override { LoadMap(); }

private:
    template <class TUnits>
    TBuffChar DecodeOne(TUnits& Units);
    void LoadMap();

    ThtAnsiCharHighMap FMap{};
    ThtAnsiCharMap FByteMap{};  // every byte's character
};

// A table for bytes A0 to FF (an ISO 8859 part); the bytes below pass unchanged.
class TBuffConvIsoMap : public TBuffConverter {
public:
    TBuffConverterClass ClassType() const override { return &NewConverter<TBuffConvIsoMap>; }
    TBuffChar NextChar() override;
    int32_t DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) override;

protected:
    void Prepare() override { LoadMap(); }

private:
    template <class TUnits>
    TBuffChar DecodeOne(TUnits& Units);
    void LoadMap();

    ThtAnsiCharISOMap FMap{};
    ThtAnsiCharMap FByteMap{};  // every byte's character
};

// Ill-formed sequences give U+FFFD; code points beyond U+FFFF give
// surrogate pairs.
class TBuffConvUTF8 : public TBuffConverter {
public:
    TBuffConverterClass ClassType() const override { return &NewConverter<TBuffConvUTF8>; }
    TBuffChar NextChar() override;
    int32_t DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) override;

private:
    template <class TUnits>
    TBuffChar DecodeOne(TUnits& Units);
};

class TBuffConvUTF7 : public TBuffConverter {
public:
    TBuffConverterClass ClassType() const override { return &NewConverter<TBuffConvUTF7>; }
    TBuffChar NextChar() override;
    int32_t DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t, TBuffPointer Base) override {
        return DecodeOneChar(Chars, Ends, Base);
    }

    // 0: direct. In a base64 run the low two bits give the pending bits'
    // kind (1: none, 0: six in bits 2-7, 2: four in bits 4-7, 3: two in
    // bits 6-7).
    Byte State = 0;
    // A high surrogate was handed out and its low surrogate comes next.
    bool LowSurrogateDue = false;

protected:
    uint32_t ShiftState() const override { return State | static_cast<uint32_t>(LowSurrogateDue) << 8; }
    void SetShiftState(uint32_t Value) override {
        State = static_cast<Byte>(Value);
        LowSurrogateDue = (Value & 0x100) != 0;
    }

private:
    Byte ReadByte() { return static_cast<Byte>(ReadRawUnit()); }
};

// The ISO 8859-7 decoder (also a shift state of ISO-2022-JP).
TBuffChar DecodeIso8859_7(Byte B);

// ---- East Asian ----------------------------------------------------------------

// Pair decoders: a row and a cell byte (7-bit) to a character or U+FFFD.
TBuffChar DecodeJisX0208Pair(int32_t Row, int32_t Cell);
TBuffChar DecodeJisX0212Pair(int32_t Row, int32_t Cell);
TBuffChar DecodeGb2312Pair(int32_t Row, int32_t Cell);
TBuffChar DecodeKsc5601Pair(int32_t Row, int32_t Cell);
TBuffChar DecodeCns11643Plane1Pair(int32_t Row, int32_t Cell);
TBuffChar DecodeCns11643Plane2Pair(int32_t Row, int32_t Cell);
TBuffChar DecodeJisX0201Kana(int32_t B);
// A GBK lead and trail byte (code page 936).
TBuffChar DecodeGbkPair(int32_t Lead, int32_t Trail);

using TBuffDoubleByteDecoder = TBuffChar (*)(int32_t Row, int32_t Cell);

// EUC-CN (51936) and EUC-KR (51949).
class TBuffConvDoubleByte : public TBuffBaseConverter {
public:
    TBuffConverterClass ClassType() const override { return &NewConverter<TBuffConvDoubleByte>; }
    TBuffChar NextChar() override;
    int32_t DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) override;

protected:
    void Prepare() override { SelectDecoder(); }

private:
    template <class TUnits>
    TBuffChar DecodeOne(TUnits& Units);
    void SelectDecoder();

    TBuffDoubleByteDecoder FDecoder = &DecodeGb2312Pair;
};

// A failed sequence gives its lead byte's own value.
class TBuffConvShiftJis932 : public TBuffConverter {
public:
    TBuffConverterClass ClassType() const override { return &NewConverter<TBuffConvShiftJis932>; }
    TBuffChar NextChar() override;
    int32_t DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) override;

private:
    template <class TUnits>
    TBuffChar DecodeOne(TUnits& Units);
};

class TBuffConvIBM936 : public TBuffBaseConverter {
public:
    TBuffConverterClass ClassType() const override { return &NewConverter<TBuffConvIBM936>; }
    TBuffChar NextChar() override;
    int32_t DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) override;

private:
    template <class TUnits>
    TBuffChar DecodeOne(TUnits& Units);
};

class TBuffConvHangeul949 : public TBuffBaseConverter {
public:
    TBuffConverterClass ClassType() const override { return &NewConverter<TBuffConvHangeul949>; }
    TBuffChar NextChar() override;
    int32_t DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) override;

private:
    template <class TUnits>
    TBuffChar DecodeOne(TUnits& Units);
};

class TBuffConvBig5CP950 : public TBuffConverter {
public:
    TBuffConverterClass ClassType() const override { return &NewConverter<TBuffConvBig5CP950>; }
    TBuffChar NextChar() override;
    int32_t DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) override;

private:
    template <class TUnits>
    TBuffChar DecodeOne(TUnits& Units);
};

class TBuffConvEUC_JP : public TBuffBaseConverter {
public:
    TBuffConverterClass ClassType() const override { return &NewConverter<TBuffConvEUC_JP>; }
    TBuffChar NextChar() override;
    int32_t DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) override;

private:
    template <class TUnits>
    TBuffChar DecodeOne(TUnits& Units);
};

class TBuffConvGB18030 : public TBuffBaseConverter {
public:
    TBuffConverterClass ClassType() const override { return &NewConverter<TBuffConvGB18030>; }
    TBuffChar NextChar() override;
    int32_t DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) override;

private:
    template <class TUnits>
    TBuffChar DecodeOne(TUnits& Units);
    template <class TUnits>
    static TBuffChar DecodeFourBytes(TUnits& Units, int32_t B1, int32_t B2);
    template <class TUnits>
    static TBuffChar DecodeHighSurrogate(TUnits& Units, int32_t B1, int32_t B2);
};

// The ISO-2022 converters keep their shift state and designations from
// call to call; a line end does not reset ISO-2022-JP.
enum TJPState {
    JPS_ASCII,
    JPS_JISX0201ROMAN,
    JPS_JISX0208,
    JPS_JISX0212,
    JPS_GB2312,
    JPS_KSC5601,
    JPS_8859_1,
    JPS_8859_7
};

class TBuffConvISO2022JP : public TBuffBaseConverter {
public:
    TBuffConverterClass ClassType() const override { return &NewConverter<TBuffConvISO2022JP>; }
    TBuffChar NextChar() override;
    int32_t DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t, TBuffPointer Base) override {
        return DecodeOneChar(Chars, Ends, Base);
    }

    TJPState JPState = JPS_ASCII;

protected:
    uint32_t ShiftState() const override { return JPState; }
    void SetShiftState(uint32_t Value) override { JPState = static_cast<TJPState>(Value); }

private:
    bool ReadEscape();
};

enum TKRState1 { KRSTATE_ASCII, KRSTATE_TWOBYTE };
enum TKRState2 { KRSTATE2_NONE, STATE2_DESIGNATED_KSC5601 };

class TBuffConvISO2022KR : public TBuffBaseConverter {
public:
    TBuffConverterClass ClassType() const override { return &NewConverter<TBuffConvISO2022KR>; }
    TBuffChar NextChar() override;
    int32_t DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t, TBuffPointer Base) override {
        return DecodeOneChar(Chars, Ends, Base);
    }

    TKRState1 KRState1 = KRSTATE_ASCII;
    TKRState2 KRState2 = KRSTATE2_NONE;

protected:
    uint32_t ShiftState() const override { return KRState1 | KRState2 << 1; }
    void SetShiftState(uint32_t Value) override;
};

enum TCNState1 { CNSTATE_ASCII, CNSTATE_TWOBYTE };
enum TCNState2 { CNSTATE2_NONE, STATE2_DESIGNATED_GB2312, STATE2_DESIGNATED_CNS11643_1 };
enum TCNState3 { CNSTATE3_NONE, STATE3_DESIGNATED_CNS11643_2 };

class TBuffConvISO2022CN : public TBuffBaseConverter {
public:
    TBuffConverterClass ClassType() const override { return &NewConverter<TBuffConvISO2022CN>; }
    TBuffChar NextChar() override;
    int32_t DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t, TBuffPointer Base) override {
        return DecodeOneChar(Chars, Ends, Base);
    }

    TCNState1 CNState1 = CNSTATE_ASCII;
    TCNState2 CNState2 = CNSTATE2_NONE;
    TCNState3 CNState3 = CNSTATE3_NONE;

protected:
    uint32_t ShiftState() const override { return CNState1 | CNState2 << 1 | CNState3 << 3; }
    void SetShiftState(uint32_t Value) override;
};
