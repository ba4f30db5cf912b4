// Chinese, Japanese and Korean converters and their pair decoders.
#include "html/input/BuffConv.h"

#include <array>

namespace {

// Turns bytes of the Chinese, Japanese and Korean encodings into one TBuffChar per call. In the
// converters without ISO-2022 escapes a DecodeOne template holds the rules, and NextChar and
// DecodeRun both go through it, so a change there holds for single characters and for runs. The
// ISO-2022 converters read raw units and keep the current character sets in members between calls,
// so their text must be read in order from a known state. Many two-byte codes end in the shared 94
// x 94 pair decoders, which give Replacement, U+FFFD, for a pair without a character.
constexpr Byte ESC = 0x1B, SO = 0x0E, SI = 0x0F;

// Checks both coordinates before indexing, so callers may subtract 0x80 from a byte untested: a
// trail of 41 becomes negative and gives U+FFFD. Row 30, cell 21 is entry 15 * 94 = 1410.
TBuffChar PairOf(const TBuffChar (&Table)[PairTableSize], int32_t Row, int32_t Cell) {
    if (!Within(Row, 0x21, 0x7E) || !Within(Cell, 0x21, 0x7E)) return Replacement;
    return Table[(Row - 0x21) * 94 + (Cell - 0x21)];
}

// Table[Index - First] for First <= Index < First + N; else U+FFFD.
template <size_t N>
TBuffChar Entry(const TBuffChar (&Table)[N], int32_t Index, int32_t First) {
    return Within(Index, First, First + static_cast<int32_t>(N) - 1) ? Table[Index - First] : Replacement;
}

TBuffChar DecodeAscii(int32_t B) { return B < 0x80 ? static_cast<TBuffChar>(B) : Replacement; }

// The index of a trail byte among 40..7E, 80..FE (190 trails); -1 for others.
int32_t Trail190(int32_t T) {
    if (Within(T, 0x40, 0x7E)) return T - 0x40;
    // The larger base leaves out 7F and joins the two runs: 7E gives 62, 80 gives 63 and FE gives
    // 189.
    if (Within(T, 0x80, 0xFE)) return T - 0x41;
    return -1;
}

// Among 41..5A, 61..7A, 81..FE (Unified Hangul Code); -1 for others.
int32_t TrailUhc(int32_t T) {
    if (Within(T, 0x41, 0x5A)) return T - 0x41;
    // The three bases close the gaps between the runs: 5A gives 25 and 61 gives 26, 7A gives 51
    // and 81 gives 52, up to 177 for FE.
    if (Within(T, 0x61, 0x7A)) return T - 0x47;
    if (Within(T, 0x81, 0xFE)) return T - 0x4D;
    return -1;
}

// Among 40..7E, A1..FE (Big5); -1 for others.
int32_t TrailBig5(int32_t T) {
    if (Within(T, 0x40, 0x7E)) return T - 0x40;
    if (Within(T, 0xA1, 0xFE)) return T - 0x62;
    return -1;
}

bool IsLineEnd(TBuffChar Ch) { return Ch == 10 || Ch == 13; }

// What a Shift-JIS lead byte starts, by byte: looked up rather than
// compared, as the leads of a text alternate between the kinds.
enum TSjisLead : Byte { slSingle, slKana, slJis, slExtension, slUserDefined };
// Filled at compile time. Bytes outside the named ranges, among them 80, A0, EB, EC, EF and FD to
// FF, become slSingle, which DecodeOne returns unchanged without reading a trail.
constexpr auto SjisLeads = [] {
    std::array<TSjisLead, 256> Kinds{};
    for (int32_t B = 0; B < 256; ++B)
        Kinds[B] = Within(B, 0xA1, 0xDF)                                                          ? slKana
                   : Within(B, 0x81, 0x86) || Within(B, 0x88, 0x9F) || Within(B, 0xE0, 0xEA) ? slJis
                   : B == 0x87 || B == 0xED || B == 0xEE || Within(B, 0xFA, 0xFC)              ? slExtension
                   : Within(B, 0xF0, 0xF9)                                                    ? slUserDefined
                                                                                              : slSingle;
    return Kinds;
}();

// A Shift-JIS trail byte's index among 40..7E, 80..FC (188 trails); -1 for others.
constexpr auto SjisTrails = [] {
    std::array<int16_t, 256> Indices{};
    for (int32_t B = 0; B < 256; ++B)
        Indices[B] = static_cast<int16_t>(Within(B, 0x40, 0x7E) ? B - 0x40 : Within(B, 0x80, 0xFC) ? B - 0x41 : -1);
    return Indices;
}();

}  // namespace

// ---- Pair decoders -----------------------------------------------------------------

TBuffChar DecodeJisX0208Pair(int32_t Row, int32_t Cell) { return PairOf(JisX0208Table, Row, Cell); }
TBuffChar DecodeJisX0212Pair(int32_t Row, int32_t Cell) { return PairOf(JisX0212Table, Row, Cell); }
TBuffChar DecodeGb2312Pair(int32_t Row, int32_t Cell) { return PairOf(Gb2312Table, Row, Cell); }
TBuffChar DecodeKsc5601Pair(int32_t Row, int32_t Cell) { return PairOf(Ksc5601Table, Row, Cell); }
TBuffChar DecodeCns11643Plane1Pair(int32_t Row, int32_t Cell) { return PairOf(Cns11643Plane1Table, Row, Cell); }
TBuffChar DecodeCns11643Plane2Pair(int32_t Row, int32_t Cell) { return PairOf(Cns11643Plane2Table, Row, Cell); }

// Adding FEC0 moves A1 to U+FF61 and DF to U+FF9F, the halfwidth katakana. Below 80 just 5C and 7E
// are mapped, so a caller that wants the other Roman letters handles them itself, as the
// ISO-2022-JP converter does.
TBuffChar DecodeJisX0201Kana(int32_t B) {
    if (B == 0x5C) return 0x00A5;
    if (B == 0x7E) return 0x203E;
    if (Within(B, 0xA1, 0xDF)) return static_cast<TBuffChar>(B + 0xFEC0);
    return Replacement;
}

// Tries its sources by precedence, each filling just what the earlier ones left at U+FFFD: fixed
// exceptions, GB 2312, the additions to rows A6 and A8, GBK/4, then the user-defined areas.
// Another order could change the result for a pair that two sources hold.
TBuffChar DecodeGbkPair(int32_t Lead, int32_t Trail) {
    const int32_t T = Trail190(Trail);
    if (Within(Lead, 0x81, 0xA0)) return T < 0 ? Replacement : Gbk3Table[(Lead - 0x81) * 190 + T];
    TBuffChar Ch;
    if (Lead == 0xA1 && Trail == 0xA4)
        Ch = 0x00B7;
    else if (Lead == 0xA1 && Trail == 0xAA)
        Ch = 0x2014;
    else if (Lead == 0xA2 && Within(Trail, 0xA1, 0xAA))
        Ch = static_cast<TBuffChar>(0x2170 + Trail - 0xA1);
    else
        Ch = DecodeGb2312Pair(Lead - 0x80, Trail - 0x80);
    if (Ch == Replacement && T >= 0 && (Lead == 0xA6 || Lead == 0xA8)) {
        // Lead A6 starts at 37 * 190 = 7030, so 7189 is A6 E0; lead A8 starts at 39 * 190 = 7410,
        // so 7532 is A8 BB.
        const int32_t Index = (Lead - 0x81) * 190 + T;
        Ch = Lead == 0xA6 ? Entry(GbkA6Table, Index, 7189) : Entry(GbkA8Table, Index, 7532);
    }
    // GBK/4: the 96 trails 40..7E, 80..A0 of leads A8..FE.
    if (Ch == Replacement && Within(Lead, 0xA8, 0xFE) && Within(T, 0, 95))
        Ch = Entry(Gbk4Table, (Lead - 0x81) * 96 + T, 3744);
    if (Ch != Replacement) return Ch;
    // The user-defined areas.
    if (Within(Lead, 0xA1, 0xA2) && Within(T, 0, 95)) return static_cast<TBuffChar>(0xE4C6 + 96 * (Lead - 0xA1) + T);
    // Six leads of 94 cells give U+E000 to U+E233; the seven leads from F8 carry on at U+E234.
    if (Within(Lead, 0xAA, 0xAF) && Within(Trail, 0xA1, 0xFE))
        return static_cast<TBuffChar>(0xE000 + 94 * (Lead - 0xAA) + Trail - 0xA1);
    if (Within(Lead, 0xF8, 0xFE) && Within(Trail, 0xA1, 0xFE))
        return static_cast<TBuffChar>(0xE234 + 94 * (Lead - 0xF8) + Trail - 0xA1);
    return Replacement;
}

// ---- EUC-CN, EUC-KR ---------------------------------------------------------------

void TBuffConvDoubleByte::SelectDecoder() {
    // DecodeOne calls FDecoder without a test, and another code page leaves the pointer as it was,
    // so a code page newly given to this class needs its own line here.
    if (FCodePage == 51936) FDecoder = &DecodeGb2312Pair;
    if (FCodePage == 51949) FDecoder = &DecodeKsc5601Pair;
}

// A byte that cannot lead a pair gives U+FFFD alone; after a valid lead the trail is consumed too,
// whether or not the pair exists.
template <class TUnits>
TBuffChar TBuffConvDoubleByte::DecodeOne(TUnits& Units) {
    const int32_t Lead = Units.Next();
    if (Lead <= 0x80) return static_cast<TBuffChar>(Lead);
    if (!Within(Lead, 0xA1, 0xFE)) return Replacement;
    return FDecoder(Lead - 0x80, Units.Next() - 0x80);
}

TBuffChar TBuffConvDoubleByte::NextChar() {
    TOwnUnits Units{*this};
    return DecodeOne(Units);
}

// The generic lambda lets DecodeRunOf choose the type of the unit source, for which DecodeOne is
// then instantiated.
int32_t TBuffConvDoubleByte::DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) {
    return DecodeRunOf(Chars, Ends, Max, Base, true, [this](auto& Units) { return DecodeOne(Units); });
}

// ---- Shift-JIS --------------------------------------------------------------------------

template <class TUnits>
TBuffChar TBuffConvShiftJis932::DecodeOne(TUnits& Units) {
    const int32_t Lead = Units.Next();
    // The mask keeps the index in range for a unit above FF, which the next line returns unchanged
    // whatever its low byte means.
    const TSjisLead Kind = SjisLeads[Lead & 0xFF];
    if (Kind == slSingle || Lead > 0xFF) return static_cast<TBuffChar>(Lead);
    if (Kind == slKana) return static_cast<TBuffChar>(Lead + 0xFEC0);

    const int32_t Trail = Units.Next();
    const int32_t T = Trail <= 0xFF ? SjisTrails[Trail] : -1;
    // A bad trail, like an unassigned pair further down, gives the lead byte's own value and not
    // U+FFFD; the trail has been consumed by then.
    if (T < 0) return static_cast<TBuffChar>(Lead);
    // Bytes A0 to DF lead no pair; the second base closes that gap, so 9F gives 30 and E0 gives
    // 31.
    const int32_t L = Lead < 0xE0 ? Lead - 0x81 : Lead - 0xC1;
    TBuffChar Ch;
    // For 88 9F, L is 7 and T is 94: entry 7 * 188 + 94 = 1410, which is row 30, cell 21. The
    // highest lead of this kind, EA, ends at entry 7895 of 8836, so no bounds check is needed.
    if (Kind == slJis) {
        // A lead stands for two rows of 94 cells, which the trail's 188
        // values run through one after the other.
        Ch = JisX0208Table[L * 188 + T];
    } else if (Kind == slExtension) {
        // Lead 87 starts at 6 * 188 = 1128, ED at 44 * 188 = 8272 and FA at 57 * 188 = 10716, the
        // first index of each table. Entry gives U+FFFD past a table's end, as for FC with trails
        // above 4B.
        const int32_t Index = L * 188 + T;
        Ch = Lead == 0x87   ? Entry(NecRow13Table, Index, 1128)
             : Lead <= 0xEE ? Entry(NecIbmTable, Index, 8272)
                            : Entry(IbmExtTable, Index, 10716);
    } else {
        Ch = static_cast<TBuffChar>(0xE000 + (Lead - 0xF0) * 188 + T);
    }
    return Ch == Replacement ? static_cast<TBuffChar>(Lead) : Ch;
}

TBuffChar TBuffConvShiftJis932::NextChar() {
    TOwnUnits Units{*this};
    return DecodeOne(Units);
}

int32_t TBuffConvShiftJis932::DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) {
    return DecodeRunOf(Chars, Ends, Max, Base, true, [this](auto& Units) { return DecodeOne(Units); });
}

// ---- GBK --------------------------------------------------------------------------------------

template <class TUnits>
TBuffChar TBuffConvIBM936::DecodeOne(TUnits& Units) {
    const int32_t Lead = Units.Next();
    if (Lead < 0x80) return static_cast<TBuffChar>(Lead);
    // Must come before the pair decoder, which would take a second byte: here 80 alone is the euro
    // sign.
    if (Lead == 0x80) return 0x20AC;
    return DecodeGbkPair(Lead, Units.Next());
}

TBuffChar TBuffConvIBM936::NextChar() {
    TOwnUnits Units{*this};
    return DecodeOne(Units);
}

int32_t TBuffConvIBM936::DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) {
    return DecodeRunOf(Chars, Ends, Max, Base, true, [this](auto& Units) { return DecodeOne(Units); });
}

// ---- Unified Hangul Code ---------------------------------------------------------------

template <class TUnits>
TBuffChar TBuffConvHangeul949::DecodeOne(TUnits& Units) {
    const int32_t Lead = Units.Next();
    if (Lead < 0x80) return static_cast<TBuffChar>(Lead);
    if (Lead == 0x80 || Lead == 0xFF) return Replacement;
    const int32_t Trail = Units.Next();
    if (Lead <= 0xA0) {
        const int32_t T = TrailUhc(Trail);
        // The 32 leads 81 to A0 with 178 trails each fill the 5696 entries exactly, so a valid T
        // needs no further check.
        return T < 0 ? Replacement : Uhc1Table[(Lead - 0x81) * 178 + T];
    }
    if (Lead <= 0xC5 && Trail < 0xA1) {
        const int32_t T = TrailUhc(Trail);
        return T < 0 ? Replacement : Entry(Uhc2Table, (Lead - 0xA1) * 84 + T, 0);
    }
    if (Lead == 0xFE) return static_cast<TBuffChar>(0xE000 + Trail - 0xA1);
    // Settles this pair before the shared table is asked, so that code page 949 can differ from
    // EUC-KR, which reads the same table without this test.
    if (Lead == 0xA2 && Trail == 0xE8) return Replacement;
    return DecodeKsc5601Pair(Lead - 0x80, Trail - 0x80);
}

TBuffChar TBuffConvHangeul949::NextChar() {
    TOwnUnits Units{*this};
    return DecodeOne(Units);
}

int32_t TBuffConvHangeul949::DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) {
    return DecodeRunOf(Chars, Ends, Max, Base, true, [this](auto& Units) { return DecodeOne(Units); });
}

// ---- Big5 -------------------------------------------------------------------------------------

template <class TUnits>
TBuffChar TBuffConvBig5CP950::DecodeOne(TUnits& Units) {
    const int32_t Lead = Units.Next();
    if (Lead < 0x80) return static_cast<TBuffChar>(Lead);
    if (!Within(Lead, 0xA1, 0xF9)) return Replacement;
    const int32_t Trail = Units.Next();
    const int32_t Code = Lead << 8 | Trail;
    if (Lead >= 0xA3) {
        if (Within(Code, 0xC800, 0xC8FE) || Within(Code, 0xC6A1, 0xC6FE) || Code >= 0xF9FF) return Replacement;
        // Big5Table ends at F9 D5, entry 88 * 157 + 115 = 13931. The 41 codes after it have their
        // own table and must be caught before the general look-up, which would give U+FFFD for
        // them.
        if (Within(Code, 0xF9D6, 0xF9FE)) return Big5F9Table[Code - 0xF9D6];
        if (Code == 0xA3E1) return 0x20AC;
    }
    const int32_t T = TrailBig5(Trail);
    return T < 0 ? Replacement : Entry(Big5Table, (Lead - 0xA1) * 157 + T, 0);
}

TBuffChar TBuffConvBig5CP950::NextChar() {
    TOwnUnits Units{*this};
    return DecodeOne(Units);
}

int32_t TBuffConvBig5CP950::DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) {
    return DecodeRunOf(Chars, Ends, Max, Base, true, [this](auto& Units) { return DecodeOne(Units); });
}

// ---- EUC-JP ------------------------------------------------------------------------------------

template <class TUnits>
TBuffChar TBuffConvEUC_JP::DecodeOne(TUnits& Units) {
    const int32_t Lead = Units.Next();
    if (Lead < 0x80) return static_cast<TBuffChar>(Lead);
    if (Lead == 0x8E) {
        const int32_t B = Units.Next();
        return Within(B, 0xA1, 0xDF) ? DecodeJisX0201Kana(B) : Replacement;
    }
    if (Lead == 0x8F) {
        // Both bytes are read before either is judged, so a bad three-byte sequence advances as
        // far as a good one.
        const int32_t B = Units.Next();
        const int32_t C = Units.Next();
        if (!Within(C, 0xA1, 0xFE)) return Replacement;
        if (Within(B, 0xA1, 0xF4)) return DecodeJisX0212Pair(B - 0x80, C - 0x80);
        // E3AC is E000 + 10 * 94: these ten user-defined rows follow the ten of the two-byte form
        // below, which end at U+E3AB.
        if (Within(B, 0xF5, 0xFE)) return static_cast<TBuffChar>(0xE3AC + 94 * (B - 0xF5) + C - 0xA1);
        return Replacement;
    }
    if (Within(Lead, 0xA1, 0xF4)) return DecodeJisX0208Pair(Lead - 0x80, Units.Next() - 0x80);
    if (Within(Lead, 0xF5, 0xFE)) {
        const int32_t B = Units.Next();
        return Within(B, 0xA1, 0xFE) ? static_cast<TBuffChar>(0xE000 + 94 * (Lead - 0xF5) + B - 0xA1) : Replacement;
    }
    return Replacement;
}

TBuffChar TBuffConvEUC_JP::NextChar() {
    TOwnUnits Units{*this};
    return DecodeOne(Units);
}

int32_t TBuffConvEUC_JP::DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) {
    return DecodeRunOf(Chars, Ends, Max, Base, true, [this](auto& Units) { return DecodeOne(Units); });
}

// ---- GB 18030 -----------------------------------------------------------------------------

namespace {

// Steps back over the unit B that Units gave last, so that it is read again
// as the start of the next character; at the end of the data, where the
// read took nothing, there is nothing to step back over.
template <class TUnits>
void ReadAgain(TUnits& Units, int32_t B) {
    // Next gives 0 both for a zero byte and at the end of the data; Earlier(0), the last unit
    // taken, tells them apart. That works because the callers' preceding byte is a digit or lies
    // in 81 to FE, and so is not zero itself.
    if (B != 0 || Units.Earlier(0) == 0) Units.Back(1);
}

// The next unit when it lies in Lo..Hi; otherwise -1, the unit left to be
// read again.
template <class TUnits>
int32_t NextWithin(TUnits& Units, int32_t Lo, int32_t Hi) {
    const int32_t B = Units.Next();
    if (Within(B, Lo, Hi)) return B;
    ReadAgain(Units, B);
    return -1;
}

}  // namespace

// A third or fourth byte out of its range ends the sequence in one U+FFFD,
// and is read again: it may be a character of its own.
template <class TUnits>
TBuffChar TBuffConvGB18030::DecodeFourBytes(TUnits& Units, int32_t B1, int32_t B2) {
    const int32_t B3 = NextWithin(Units, 0x81, 0xFE);
    if (B3 < 0) return Replacement;
    const int32_t B4 = NextWithin(Units, 0x30, 0x39);
    if (B4 < 0) return Replacement;
    // The bytes are digits of a mixed-radix number: ten values for the fourth, 126 for the third,
    // ten for the second, hence 10, 1260 and 12600. For 81 30 84 36 the index is 3 * 10 + 6 = 36.
    const int32_t Index = (B1 - 0x81) * 12600 + (B2 - 0x30) * 1260 + (B3 - 0x81) * 10 + (B4 - 0x30);
    if (Index >= 39420) return Replacement;
    int32_t Lo = 0, Hi = Gb18030RangeCount - 1;
    // Looks for the first run whose Last reaches Index. Mid + 1 is a valid element since Mid < Hi,
    // and Lo moves there just when Index is not below that run's First; an index in a gap leaves
    // through the middle branch.
    while (Lo < Hi) {
        const int32_t Mid = (Lo + Hi) / 2;
        if (Gb18030Ranges[Mid].Last >= Index)
            Hi = Mid;
        else if (Index < Gb18030Ranges[Mid + 1].First)
            return Replacement;  // the two-byte part has these characters
        else
            Lo = Mid + 1;
    }
    return static_cast<TBuffChar>(Index + Gb18030Ranges[Lo].Offset);
}

namespace {

// The four bytes of a code point beyond U+FFFF, which follow each other
// linearly from 90 30 81 30 (U+10000): the code point less 0x10000, or -1.
int32_t SupplementaryOffset(int32_t B1, int32_t B2, int32_t B3, int32_t B4) {
    if (!Within(B1, 0x90, 0xE3) || !Within(B2, 0x30, 0x39) || !Within(B3, 0x81, 0xFE) || !Within(B4, 0x30, 0x39))
        return -1;
    const int32_t Offset = (B1 - 0x90) * 12600 + (B2 - 0x30) * 1260 + (B3 - 0x81) * 10 + (B4 - 0x30);
    return Offset < 0x100000 ? Offset : -1;
}

}  // namespace

// A code point beyond U+FFFF is a surrogate pair, split as UTF-8's is: the
// high surrogate ends after the third byte, and the fourth (a digit), read
// on its own, is the low surrogate, its value read back from the bytes
// before it. Decoding one character at a time from the start, a character
// ends after such three bytes only here, so the read-back is sound.
template <class TUnits>
TBuffChar TBuffConvGB18030::DecodeHighSurrogate(TUnits& Units, int32_t B1, int32_t B2) {
    const int32_t B3 = NextWithin(Units, 0x81, 0xFE);
    if (B3 < 0) return Replacement;
    // The fourth byte is read again next, as the low surrogate or as a
    // character of its own.
    const int32_t B4 = Units.Next();
    // Steps back even over a valid digit, as DecodeOne must meet it as the next unit to produce
    // the low surrogate.
    ReadAgain(Units, B4);
    const int32_t Offset = SupplementaryOffset(B1, B2, B3, B4);
    // For 94 39 DA 33 the offset is F4A9: its upper ten bits give D83D here, and its lower ten
    // give DCA9 when DecodeOne reads the 33.
    return Offset < 0 ? Replacement : static_cast<TBuffChar>(0xD800 | Offset >> 10);
}

template <class TUnits>
TBuffChar TBuffConvGB18030::DecodeOne(TUnits& Units) {
    const int32_t Lead = Units.Next();
    // Digits are tested before the rest of ASCII because one may be the fourth byte of a surrogate
    // pair's code. An ordinary digit fails the range checks on the three units before it and
    // stands for itself.
    if (Within(Lead, 0x30, 0x39)) {
        const int32_t Offset = SupplementaryOffset(Units.Earlier(3), Units.Earlier(2), Units.Earlier(1), Lead);
        return Offset < 0 ? static_cast<TBuffChar>(Lead) : static_cast<TBuffChar>(0xDC00 | (Offset & 0x3FF));
    }
    if (Lead < 0x80) return DecodeAscii(Lead);
    const int32_t Trail = Units.Next();
    // GB 2312's hanzi, which GBK and GB 18030 keep where they are.
    if (Within(Lead, 0xB0, 0xF7) && Within(Trail, 0xA1, 0xFE)) return Gb2312Table[(Lead - 0xA1) * 94 + Trail - 0xA1];
    // A digit as second byte marks a four-byte code, as two-byte trails start at 40. Leads 81 to
    // 84 cover the BMP, 90 to E3 what lies beyond.
    if (Within(Lead, 0x81, 0x84) && Within(Trail, 0x30, 0x39)) return DecodeFourBytes(Units, Lead, Trail);
    if (Within(Lead, 0x90, 0xE3) && Within(Trail, 0x30, 0x39)) return DecodeHighSurrogate(Units, Lead, Trail);
    if (Lead == 0xA2 || Lead == 0xA8 || Lead == 0xA9 || Lead == 0xFE) {
        const int32_t T = Trail190(Trail);
        if (T < 0) return Replacement;
        const int32_t Index = (Lead - 0x81) * 190 + T;
        // Index 6432 is A2 E3 (33 * 190 + 162) and 7536 is A8 BF (39 * 190 + 126). They are
        // answered here because code page 936 shares DecodeGbkPair, which keeps its own result for
        // them.
        if (Index == 6432) return 0x20AC;
        if (Index == 7536) return 0x01F9;
        if (Within(Index, 7672, 7684)) return Entry(Gb18030A9Table, Index, 7672);
        if (Within(Index, 23750, 23844)) return Entry(Gb18030FETable, Index, 23750);
    }
    return DecodeGbkPair(Lead, Trail);
}

TBuffChar TBuffConvGB18030::NextChar() {
    TOwnUnits Units{*this};
    return DecodeOne(Units);
}

int32_t TBuffConvGB18030::DecodeRun(TBuffChar* Chars, int32_t* Ends, int32_t Max, TBuffPointer Base) {
    return DecodeRunOf(Chars, Ends, Max, Base, true, [this](auto& Units) { return DecodeOne(Units); });
}

// ---- ISO-2022-JP --------------------------------------------------------------------------

bool TBuffConvISO2022JP::ReadEscape() {
    // The position just behind ESC, restored when no escape matches, so that the bytes tried are
    // read again as text.
    const TBuffPointer After = FPos;
    const int32_t B1 = ReadRawUnit();
    const int32_t B2 = ReadRawUnit();
    const int32_t B3 = B1 == 0x24 && B2 == 0x28 ? ReadRawUnit() : 0;
    const struct {
        int32_t B1, B2, B3;
        TJPState State;
    } Escapes[] = {{0x24, 0x28, 0x43, JPS_KSC5601},    {0x24, 0x28, 0x44, JPS_JISX0212}, {0x24, 0x40, 0, JPS_JISX0208},
                   {0x24, 0x42, 0, JPS_JISX0208},      {0x24, 0x41, 0, JPS_GB2312},      {0x28, 0x42, 0, JPS_ASCII},
                   {0x28, 0x4A, 0, JPS_JISX0201ROMAN}, {0x2E, 0x41, 0, JPS_8859_1},      {0x2E, 0x46, 0, JPS_8859_7}};
    for (const auto& Escape : Escapes)
        if (Escape.B1 == B1 && Escape.B2 == B2 && Escape.B3 == B3) {
            JPState = Escape.State;
            return true;
        }
    FPos = After;
    return false;
}

TBuffChar TBuffConvISO2022JP::NextChar() {
    // Escapes give no character, so several in a row are taken before one is returned. When
    // ReadEscape fails, C is still ESC and goes on to the switch.
    int32_t C = ReadRawUnit();
    while (C == ESC && FEnd - FPos >= 2 && ReadEscape()) C = ReadRawUnit();
    if (C == 0) return 0;
    switch (JPState) {
    case JPS_ASCII:
        return DecodeAscii(C);
    case JPS_JISX0201ROMAN:
        if (C == 0x5C) return 0x00A5;
        if (C == 0x7E) return 0x203E;
        return C < 0x80 ? static_cast<TBuffChar>(C) : DecodeJisX0201Kana(C);
    case JPS_JISX0208:
        return DecodeJisX0208Pair(C, ReadRawUnit());
    case JPS_JISX0212:
        return DecodeJisX0212Pair(C, ReadRawUnit());
    case JPS_GB2312:
        return DecodeGb2312Pair(C, ReadRawUnit());
    case JPS_KSC5601:
        return DecodeKsc5601Pair(C, ReadRawUnit());
    case JPS_8859_1:
        return static_cast<TBuffChar>(C);
    case JPS_8859_7:
        return DecodeIso8859_7(static_cast<Byte>(C));
    }
    return Replacement;
}

// ---- ISO-2022-KR --------------------------------------------------------------------------

void TBuffConvISO2022KR::SetShiftState(uint32_t Value) {
    // Bit 0 goes to KRState1 and bit 1 to KRState2 by plain casts, so the enumerators' values are
    // tied to this layout.
    KRState1 = static_cast<TKRState1>(Value & 1);
    KRState2 = static_cast<TKRState2>(Value >> 1 & 1);
}

TBuffChar TBuffConvISO2022KR::NextChar() {
    int32_t C;
    for (;;) {
        C = ReadRawUnit();
        // Without a designation SO is no shift: it reaches the last branch and is decoded like
        // other characters.
        if (C == SO && KRState2 == STATE2_DESIGNATED_KSC5601) {
            KRState1 = KRSTATE_TWOBYTE;
        } else if (C == SI) {
            KRState1 = KRSTATE_ASCII;
        } else if (C == ESC && FEnd - FPos >= 2) {
            const TBuffPointer After = FPos;
            // The && stops reading at the first mismatch, and FPos then returns to just behind
            // ESC.
            if (ReadRawUnit() == 0x24 && ReadRawUnit() == 0x29 && ReadRawUnit() == 0x43) {
                KRState2 = STATE2_DESIGNATED_KSC5601;
            } else {
                FPos = After;
                break;
            }
        } else {
            break;
        }
    }
    if (C == 0) return 0;
    if (KRState1 == KRSTATE_TWOBYTE) return DecodeKsc5601Pair(C, ReadRawUnit());
    const TBuffChar Ch = DecodeAscii(C);
    if (IsLineEnd(Ch)) KRState2 = KRSTATE2_NONE;  // a new line designates again
    return Ch;
}

// ---- ISO-2022-CN --------------------------------------------------------------------------

void TBuffConvISO2022CN::SetShiftState(uint32_t Value) {
    // Bit 0 goes to CNState1, bits 1 and 2 to CNState2, bit 3 to CNState3: 11, binary 1011, sets
    // each of them to 1.
    CNState1 = static_cast<TCNState1>(Value & 1);
    CNState2 = static_cast<TCNState2>(Value >> 1 & 3);
    CNState3 = static_cast<TCNState3>(Value >> 3 & 1);
}

TBuffChar TBuffConvISO2022CN::NextChar() {
    int32_t C;
    for (;;) {
        C = ReadRawUnit();
        if (C == SO && CNState2 != CNSTATE2_NONE) {
            CNState1 = CNSTATE_TWOBYTE;
        } else if (C == SI) {
            CNState1 = CNSTATE_ASCII;
        } else if (C == ESC && FEnd - FPos >= 2) {
            const TBuffPointer After = FPos;
            const int32_t B1 = ReadRawUnit();
            if (B1 == 0x4E) {
                // Single shift 2: one character of plane 2, if designated.
                if (CNState3 != STATE3_DESIGNATED_CNS11643_2) break;
                // Row is read in its own statement because C++ leaves the evaluation order of
                // arguments open, and two reads inside the call could swap the bytes. CNState1 is
                // untouched, so the shift covers one character.
                const int32_t Row = ReadRawUnit();
                return DecodeCns11643Plane2Pair(Row, ReadRawUnit());
            }
            const int32_t B2 = B1 == 0x24 ? ReadRawUnit() : 0;
            const int32_t B3 = B1 == 0x24 ? ReadRawUnit() : 0;
            if (B2 == 0x29 && B3 == 0x41) {
                CNState2 = STATE2_DESIGNATED_GB2312;
            } else if (B2 == 0x29 && B3 == 0x47) {
                CNState2 = STATE2_DESIGNATED_CNS11643_1;
            } else if (B2 == 0x2A && B3 == 0x48) {
                CNState3 = STATE3_DESIGNATED_CNS11643_2;
            } else {
                FPos = After;
                break;
            }
        } else {
            break;
        }
    }
    if (C == 0) return 0;
    if (CNState1 == CNSTATE_TWOBYTE) {
        const int32_t Cell = ReadRawUnit();
        // SO enters the two-byte state once GB 2312 or plane 1 is designated, so what is not GB
        // 2312 is read as plane 1.
        return CNState2 == STATE2_DESIGNATED_GB2312 ? DecodeGb2312Pair(C, Cell) : DecodeCns11643Plane1Pair(C, Cell);
    }
    const TBuffChar Ch = DecodeAscii(C);
    // After a line end an SO does not shift again until a set has been designated anew.
    if (IsLineEnd(Ch)) {
        CNState2 = CNSTATE2_NONE;
        CNState3 = CNSTATE3_NONE;
    }
    return Ch;
}
