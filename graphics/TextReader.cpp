// The font reader: loading, the table directory and the tables read at load
// time, and the code-map, metrics and kerning look-ups.
#include "TextCursor.h"

namespace {

// Packs four characters with the first in the top byte, the value ReadUInt32BE gives for the same
// four bytes in the table directory, so tags compare as plain integers: "head" becomes 0x68656164.
// The array bound of 5 counts the literal's closing zero, so a tag of another length does not
// compile.
constexpr uint32_t TagOf(const char (&Tag)[5]) {
    return uint32_t(Byte(Tag[0])) << 24 | uint32_t(Byte(Tag[1])) << 16 | uint32_t(Byte(Tag[2])) << 8 | Byte(Tag[3]);
}

// The order is bound to the tbl constants: ReadTables stores a table's directory index in
// fTblIdxes at its tag's position here, and TableCursor looks it up by constant. Moving an entry
// without its constant would make one table be read as another.
constexpr std::array<uint32_t, 11> KnownTags = {TagOf("name"), TagOf("head"), TagOf("hhea"), TagOf("cmap"),
                                                TagOf("maxp"), TagOf("loca"), TagOf("glyf"), TagOf("hmtx"),
                                                TagOf("kern"), TagOf("post"), TagOf("OS/2")};

// fsSelection's bit for "use the typographic metrics".
constexpr uint16_t UseTypoMetrics = 0x80;

// How well a name record's language suits: Windows English (US) first, then
// any English, then anything.
int32_t NameRank(uint16_t PlatformID, uint16_t LanguageID) {
    // Lower is better. The low ten bits of a Windows language ID hold the primary language, so
    // British English, 0x0809, masks to 0x09 and ranks 1. On platform 1 (Macintosh) language 0 is
    // English.
    if (PlatformID == 3 && LanguageID == 0x0409) return 0;
    if ((PlatformID == 3 && (LanguageID & 0x3FF) == 0x09) || (PlatformID == 1 && LanguageID == 0)) return 1;
    return 2;
}

// Seconds since 1904-01-01 as a TDateTime; four-year cycles with a leap
// year first, as the font's own dates need until 2100.
TDateTime LongDateTimeToParts(uint64_t Value) {
    // A cycle is 1461 days of 86400 seconds, 366 + 3 * 365, with the leap year at its front.
    constexpr uint64_t CycleSeconds = 126230400, LeapYear = 31622400, CommonYear = 31536000;
    static constexpr std::array<uint16_t, 13> CommonDays = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    static constexpr std::array<uint16_t, 13> LeapDays = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
    const uint64_t Cycles = Value / CycleSeconds;
    // Fifty cycles reach 2104; a value that far out, as in a damaged font, falls back to the
    // epoch's own date.
    if (Value == 0 || Cycles >= 50) return EncodeDate(1904, 1, 1);
    uint16_t Year = uint16_t(1904 + 4 * Cycles);
    uint64_t Seconds = Value % CycleSeconds;
    bool Leap = true;
    // Past the leap year, the rest of the cycle holds three common years, so the quotient added to
    // Year is 0, 1 or 2 and the remainder is the time within that year.
    if (Seconds >= LeapYear) {
        Seconds -= LeapYear;
        Leap = false;
        Year = uint16_t(Year + 1 + Seconds / CommonYear);
        Seconds %= CommonYear;
    }
    const auto& Days = Leap ? LeapDays : CommonDays;
    const uint32_t DayOfYear = uint32_t(Seconds / 86400) + 1;
    // Days[Month] is the number of days up to the end of Month, so the search stops at the first
    // month that reaches DayOfYear. Day 60 stops at month 2 in a leap year, giving 60 - 31 =
    // February 29, and at month 3 in a common one, giving 60 - 59 = March 1.
    uint16_t Month = 1;
    while (Month < 12 && Days[Month] < DayOfYear) ++Month;
    const uint32_t InDay = uint32_t(Seconds % 86400);
    return EncodeDate(Year, Month, uint16_t(DayOfYear - Days[Month - 1])) +
           EncodeTime(uint16_t(InDay / 3600), uint16_t(InDay / 60 % 60), uint16_t(InDay % 60), 0);
}

}  // namespace

// ---- Reading ----------------------------------------------------------------------

void TFontCursor::Restrict(uint64_t Start, uint64_t Length) {
    // Start counts from the beginning of the data, not from the current position. Both ends are
    // held to the old end, so a cursor can be narrowed but not widened again, and a Start past the
    // end leaves it empty. fPos must be set first, while fEnd still has its old value.
    fPos = std::min(Start, fEnd);
    fEnd = std::min(Start + Length, fEnd);
}

bool TFontCursor::ReadUInt64BE(uint64_t& Value) {
    uint32_t High, Low;
    // Value is written after both halves are read, so a failure leaves the caller's value as it
    // was.
    if (!ReadUInt32BE(High) || !ReadUInt32BE(Low)) return false;
    Value = uint64_t(High) << 32 | Low;
    return true;
}

bool TFontCursor::ReadF2Dot14(double& Value) {
    int16_t V;
    if (!ReadInt16BE(V)) return false;
    // Two integer bits, sign included, and fourteen of fraction: 0x6000 is 24576 / 16384 = 1.5 and
    // 0xC000 is -1.0.
    Value = V / 16384.0;
    return true;
}

bool TFontCursor::ReadFixed(float& Value) {
    uint32_t V;
    if (!ReadUInt32BE(V)) return false;
    // The cast to a signed integer comes before the division so that negative values, such as an
    // italic angle, survive: 0x00018000 gives 1.5 and 0xFFFF0000 gives -1.0.
    Value = float(int32_t(V) / 65536.0);
    return true;
}

bool TFontCursor::ReadUtf16BEString(uint32_t Length, UTF8String& Value) {
    const Byte* P;
    // Length is in bytes, and the whole of it is consumed even where the text ends earlier at a
    // zero unit. The last byte of an odd Length is ignored.
    if (!Take(Length, P)) return false;
    std::u16string Units;
    for (uint32_t I = 0; I + 1 < Length; I += 2) {
        const char16_t Unit = char16_t(P[I] << 8 | P[I + 1]);
        if (Unit == 0) break;
        Units.push_back(Unit);
    }
    Value = UTF8Encode(UTF16ToString(Units));
    return true;
}

bool TFontCursor::ReadByteString(uint32_t Length, UTF8String& Value) {
    const Byte* P;
    if (!Take(Length, P)) return false;
    // The text ends at the first zero byte, or after Length bytes where there is none.
    Value.assign(reinterpret_cast<const char*>(P), std::find(P, P + Length, Byte(0)) - P);
    return true;
}

bool SameUtf8(const UTF8String& A, const UTF8String& B) { return A == B; }

// ---- Life cycle and notices -----------------------------------------------------------

TFontReader::TFontReader() : fStream(std::make_unique<TMemoryStream>()) { fTblIdxes.fill(-1); }

// Clear uses fStream, so it has to run before the stream is released. Recipients hear inDestroy
// after the font data is gone, and fDestroying is already set while the manager's Delete runs.
TFontReader::~TFontReader() {
    Clear();
    NotifyRecipients(inDestroy);
    fStream.reset();
    if (fFontManager) {
        fDestroying = true;
        fFontManager->Delete(this);
    }
}

void* TFontReader::Supports(const TGUID& IID) {
    // The result is an untyped pointer, so the cast to the interface must happen here: the
    // INotifySender part need not lie at the object's own address.
    if (IID == INotifySender::IID) return static_cast<INotifySender*>(this);
    return TInterfacedObj::Supports(IID);
}

// Returns the reader to its state without a font. LoadData calls it before taking new data and
// again when the tables are refused, so values of the previous font cannot show through.
void TFontReader::Clear() {
    fTables.clear();
    fTblIdxes.fill(-1);
    fFormat0CodeMap.clear();
    fFormat4CodeMap.clear();
    fFormat12CodeMap.clear();
    // A count of zero is enough to drop the pairs, as KernPair checks its index against it.
    fKernPairCount = 0;
    // The post and OS/2 tables are optional and their readers return early when one is absent, so
    // the old values have to be zeroed here.
    fTbl_post = {};
    fTbl_os2 = {};
    fFontInfo.fontFormat = ffInvalid;
    fFontInfo.family = tfUnknown;
    // Zero makes Weight measure the glyph again for the next font.
    fFontWeight = 0;
    fStream->Clear();
    fData = nullptr;
    fDataSize = 0;
    NotifyRecipients(inStateChange);
}

void TFontReader::AddRecipient(INotifyRecipient* Recipient) { fRecipientList.push_back(Recipient); }

// Searches from the end and removes one entry a call, so a recipient added twice stays listed
// once. An unknown recipient changes nothing.
void TFontReader::DeleteRecipient(INotifyRecipient* Recipient) {
    for (size_t I = fRecipientList.size(); I-- > 0;)
        if (fRecipientList[I] == Recipient) {
            fRecipientList.erase(fRecipientList.begin() + ptrdiff_t(I));
            return;
        }
}

// Calls nest: notices are held back until the outermost EndUpdate brings the count to zero.
void TFontReader::BeginUpdate() { ++fUpdateCount; }

void TFontReader::EndUpdate() {
    if (--fUpdateCount == 0) NotifyRecipients(inStateChange);
}

// Notices raised during an update are dropped, not queued; EndUpdate sends a single inStateChange
// in their place.
void TFontReader::NotifyRecipients(TRaster32Notification Notify) {
    if (fUpdateCount > 0) return;
    // A recipient may leave the list while it hears the notice.
    const TRecipients Recipients = fRecipientList;
    // Recipients are told in reverse order of joining. An exception from one is swallowed so that
    // the others still hear the notice, and so that none escapes from the destructor, which also
    // calls this.
    for (size_t I = Recipients.size(); I-- > 0;) {
        try {
            Recipients[I]->ReceiveNotification(this, Notify);
        } catch (...) {
        }
    }
}

// ---- Loading -------------------------------------------------------------------

bool TFontReader::LoadFromStream(TStream* Stream) {
    // A null stream empties the reader and reports failure, through the null Data branch of
    // LoadData.
    if (!Stream) return LoadData(nullptr, nullptr, 0);
    // One allocation for the whole font.
    auto Copy = std::make_unique<TMemoryStream>();
    const int64_t Size = Stream->Size();
    Copy->SetSize(Size);
    Stream->SetPosition(0);
    // The size is set again to the number of bytes really read, so a stream that delivers fewer
    // than it announced leaves no unread tail in the font's data.
    Copy->SetSize(Stream->Read(Copy->Memory(), int32_t(std::min<int64_t>(Size, INT32_MAX))));
    // The pointer and the size are taken after the last SetSize, which may move the memory, and
    // before Copy is handed over: the order in which arguments are evaluated is not fixed, so
    // reading Copy within the call could find it already empty.
    const auto* Data = static_cast<const Byte*>(Copy->Memory());
    const auto CopySize = uint64_t(Copy->Size());
    return LoadData(std::move(Copy), Data, CopySize);
}

// The data is not copied: the reader keeps pointing into the caller's block, which must stay valid
// and unchanged until the next load, Clear or destruction.
bool TFontReader::LoadFromMemory(const void* Data, size_t Size) {
    return LoadData(nullptr, static_cast<const Byte*>(Data), Size);
}

// Own carries the memory when the reader is to keep it and is null when Data belongs to the
// caller. A failed load leaves the reader empty; the font held before is not restored.
bool TFontReader::LoadData(std::unique_ptr<TMemoryStream> Own, const Byte* Data, uint64_t Size) {
    // Holds back the notices of the Clear calls below, so that recipients hear one notice, after
    // the outcome is settled.
    BeginUpdate();
    Clear();
    bool Loaded = false;
    if (Data) {
        // Taken over after Clear, which empties whatever stream fStream holds and would otherwise
        // wipe the new font.
        if (Own) fStream = std::move(Own);
        fData = Data;
        fDataSize = Size;
        Loaded = ReadTables();
        if (!Loaded) Clear();
    }
    EndUpdate();
    return Loaded;
}

// Restrict cannot widen a cursor, so each table is approached with a fresh one over the whole
// data.
TFontCursor TFontReader::DataCursor() const { return TFontCursor(fData, fDataSize); }

// Narrows Cursor to one table, and leaves it untouched when the table is absent, runs past the
// data or is shorter than MinLength. Callers pass the size of the fixed fields they need and can
// then read those without testing each read.
bool TFontReader::TableCursor(int32_t Which, uint32_t MinLength, TFontCursor& Cursor) const {
    if (fTblIdxes[size_t(Which)] < 0) return false;
    const TFontTable& Table = fTables[size_t(fTblIdxes[size_t(Which)])];
    // The sum is made in 64 bits, as an offset and a length of 32 bits each could wrap round and
    // seem to fit.
    if (uint64_t(Table.offset) + Table.length > fDataSize || Table.length < MinLength) return false;
    Cursor.Restrict(Table.offset, Table.length);
    return true;
}

bool TFontReader::ReadTables() {
    TFontCursor Cursor = DataCursor();
    uint32_t SfntVersion = 0;
    uint16_t NumTables = 0, SearchRange = 0, EntrySelector = 0, RangeShift = 0;
    if (fDataSize <= 12) return false;
    Cursor.ReadUInt32BE(SfntVersion);
    Cursor.ReadUInt16BE(NumTables);
    Cursor.ReadUInt16BE(SearchRange);
    Cursor.ReadUInt16BE(EntrySelector);
    Cursor.ReadUInt16BE(RangeShift);
    // The header has taken 12 bytes and a directory record takes 16, so 11 tables end at byte 188
    // and something must follow them. The arithmetic is signed because a large NumTables makes the
    // right side negative.
    if (int64_t(Cursor.Position()) >= int64_t(fDataSize) - int64_t(NumTables) * 16) return false;
    fTables.resize(NumTables);
    for (size_t I = 0; I < NumTables; ++I) {
        TFontTable& Table = fTables[I];
        Cursor.ReadUInt32BE(Table.tag);
        Cursor.ReadUInt32BE(Table.checkSum);
        Cursor.ReadUInt32BE(Table.offset);
        Cursor.ReadUInt32BE(Table.length);
        // Records with unknown tags stay in fTables but get no index. Where a tag is repeated, the
        // last record counts.
        const auto Known = std::find(KnownTags.begin(), KnownTags.end(), Table.tag);
        if (Known != KnownTags.end()) fTblIdxes[size_t(Known - KnownTags.begin())] = int32_t(I);
    }
    if (fTblIdxes[tblName] < 0)
        fFontInfo.fontFormat = ffInvalid;
    else if (fTblIdxes[tblGlyf] < 0)
        fFontInfo.fontFormat = ffCompact;
    else
        fFontInfo.fontFormat = ffTrueType;
    // A format other than ffTrueType ends the load here, since the outline code reads glyf data.
    if (fFontInfo.fontFormat != ffTrueType) return false;
    // Outlines are read from the glyf table on request: it must lie within the data.
    TFontCursor Hmtx = DataCursor(), Glyf = DataCursor();
    // The order matters: loca needs the entry size from head and the glyph count, so both come
    // first. A failure in one of these tables refuses the font.
    if (!ReadNameTable() || !ReadHeadTable() || !ReadHheaTable() || !ReadMaxpTable() || !ReadLocaTable() ||
        !ReadCmapTable() || !TableCursor(tblHmtx, 0, Hmtx) || !TableCursor(tblGlyf, 0, Glyf))
        return false;
    // These three are optional: without them the font loads with no kerning pairs and zeroed post
    // and OS/2 values.
    ReadKernTable();
    ReadPostTable();
    ReadOS2Table();
    // Runs last, as it draws on the post table, the code map, the metrics and possibly the outline
    // of 'T'.
    DetermineFontFamily();
    return true;
}

bool TFontReader::ReadNameTable() {
    TFontCursor Cursor = DataCursor();
    if (!TableCursor(tblName, 6, Cursor)) return false;
    // The storage offset counts from the start of the table, so the start is kept before the
    // cursor moves on.
    const uint64_t TableStart = Cursor.Position();
    fFontInfo.faceName.clear();
    fFontInfo.fullFaceName.clear();
    fFontInfo.style.clear();
    fFontInfo.copyright.clear();
    fFontInfo.manufacturer.clear();
    Cursor.ReadUInt16BE(fTbl_name.format);
    Cursor.ReadUInt16BE(fTbl_name.count);
    Cursor.ReadUInt16BE(fTbl_name.stringOffset);
    const uint64_t Storage = TableStart + fTbl_name.stringOffset;
    // One wanted name: where its text goes, and the rank of the record that filled it so far.
    struct TNameSlot {
        uint16_t NameID;
        UTF8String* Text;
        int32_t Rank = 3;  // worse than any record's
    };
    std::array<TNameSlot, 5> Slots = {{{0, &fFontInfo.copyright},
                                       {1, &fFontInfo.faceName},
                                       {2, &fFontInfo.style},
                                       {4, &fFontInfo.fullFaceName},
                                       {8, &fFontInfo.manufacturer}}};
    // A record cut short ends the loop but not the load; names found by then are kept.
    for (uint32_t I = 0; I < fTbl_name.count; ++I) {
        uint16_t PlatformID, EncodingID, LanguageID, NameID, Length, Offset;
        if (!Cursor.ReadUInt16BE(PlatformID) || !Cursor.ReadUInt16BE(EncodingID) || !Cursor.ReadUInt16BE(LanguageID) ||
            !Cursor.ReadUInt16BE(NameID) || !Cursor.ReadUInt16BE(Length) || !Cursor.ReadUInt16BE(Offset))
            break;
        const auto Slot =
            std::find_if(Slots.begin(), Slots.end(), [&](const TNameSlot& S) { return S.NameID == NameID; });
        const int32_t Rank = NameRank(PlatformID, LanguageID);
        // A record must be strictly better to replace an earlier one, so the first of equal rank
        // stays. A Macintosh English name (1) gives way to a Windows US one (0), after which a
        // British one (1) is passed over.
        if (Slot == Slots.end() || Rank >= Slot->Rank) continue;
        // A copy goes off to the string, so that Cursor stays at the next record. The copy still
        // ends with the table, which is what lets the Remaining test below notice a string that
        // runs out of it.
        TFontCursor Text = Cursor;
        Text.Restrict(Storage + Offset, Length);
        if (Text.Remaining() < Length) continue;  // the string runs past the table
        UTF8String Value;
        // Platforms 0 (Unicode) and 3 (Windows) store names as big-endian UTF-16; others are taken
        // as single bytes.
        if (PlatformID == 0 || PlatformID == 3)
            Text.ReadUtf16BEString(Length, Value);
        else
            Text.ReadByteString(Length, Value);
        if (!Value.empty() && Value.back() == '\0') Value.pop_back();
        *Slot->Text = Value;
        Slot->Rank = Rank;
    }
    return true;
}

bool TFontReader::ReadHeadTable() {
    TFontCursor Cursor = DataCursor();
    // The fields below add up to exactly 54 bytes, so their reads are not tested one by one. They
    // must stay in file order, as each read moves the cursor on.
    if (!TableCursor(tblHead, 54, Cursor)) return false;
    TFontTable_Head& H = fTbl_head;
    Cursor.ReadUInt16BE(H.majorVersion);
    Cursor.ReadUInt16BE(H.minorVersion);
    Cursor.ReadFixed(H.fontRevision);
    Cursor.ReadUInt32BE(H.checkSumAdjust);
    Cursor.ReadUInt32BE(H.magicNumber);
    Cursor.ReadUInt16BE(H.flags);
    Cursor.ReadUInt16BE(H.unitsPerEm);
    Cursor.ReadUInt64BE(H.dateCreated);
    Cursor.ReadUInt64BE(H.dateModified);
    for (int16_t* Field : {&H.xMin, &H.yMin, &H.xMax, &H.yMax}) Cursor.ReadInt16BE(*Field);
    Cursor.ReadUInt16BE(H.macStyle);
    Cursor.ReadUInt16BE(H.lowestRecPPEM);
    for (int16_t* Field : {&H.fontDirHint, &H.indexToLocFmt, &H.glyphDataFmt}) Cursor.ReadInt16BE(*Field);
    fFontInfo.dateCreated = LongDateTimeToParts(H.dateCreated);
    fFontInfo.dateModified = LongDateTimeToParts(H.dateModified);
    fFontInfo.macStyles = TMacStyles();
    // The TMacStyle values serve as bit numbers of macStyle, so the enumeration must keep the
    // order of the bits.
    for (int32_t Bit = msBold; Bit <= msExtended; ++Bit)
        if (H.macStyle & (1 << Bit)) fFontInfo.macStyles.Include(TMacStyle(Bit));
    // Scaling by units per em needs a positive one.
    return H.magicNumber == 0x5F0F3CF5 && H.unitsPerEm > 0;
}

bool TFontReader::ReadHheaTable() {
    TFontCursor Cursor = DataCursor();
    if (!TableCursor(tblHhea, 36, Cursor)) return false;
    TFontTable_Hhea& H = fTbl_hhea;
    Cursor.ReadFixed(H.version);
    for (int16_t* Field : {&H.ascent, &H.descent, &H.lineGap}) Cursor.ReadInt16BE(*Field);
    Cursor.ReadUInt16BE(H.advWidthMax);
    for (int16_t* Field : {&H.minLSB, &H.minRSB, &H.xMaxExtent, &H.caretSlopeRise, &H.caretSlopeRun, &H.caretOffset})
        Cursor.ReadInt16BE(*Field);
    Cursor.ReadUInt64BE(H.reserved);
    Cursor.ReadInt16BE(H.metricDataFmt);
    Cursor.ReadUInt16BE(H.numLongHorMets);
    return true;
}

bool TFontReader::ReadMaxpTable() {
    TFontCursor Cursor = DataCursor();
    // Six bytes cover the version and the glyph count, which are required; the two maxima after
    // them may be absent.
    if (!TableCursor(tblMaxp, 6, Cursor)) return false;
    fTbl_maxp = {};
    Cursor.ReadFixed(fTbl_maxp.version);
    Cursor.ReadUInt16BE(fTbl_maxp.numGlyphs);
    if (fTbl_maxp.version < 1.0f) return false;
    Cursor.ReadUInt16BE(fTbl_maxp.maxPoints);
    Cursor.ReadUInt16BE(fTbl_maxp.maxContours);
    fFontInfo.glyphCount = fTbl_maxp.numGlyphs;
    return true;
}

bool TFontReader::ReadLocaTable() {
    const bool Long = fTbl_head.indexToLocFmt != 0;
    // One entry more than there are glyphs, as a glyph's length is the distance to the next entry.
    // With 100 glyphs the table needs 404 bytes in the long form or 202 in the short one.
    const uint32_t Entries = uint32_t(NumGlyphs()) + 1;
    TFontCursor Cursor = DataCursor();
    if (!TableCursor(tblLoca, Entries * (Long ? 4 : 2), Cursor)) return false;
    // GlyphOffset reads from here directly, without a cursor, and relies on the length checked
    // above.
    fLocaStart = Cursor.Position();
    return true;
}

bool TFontReader::ReadCmapTable() {
    TFontCursor Cursor = DataCursor();
    if (!TableCursor(tblCmap, 4, Cursor)) return false;
    const uint64_t TableStart = Cursor.Position(), TableEnd = Cursor.End();
    Cursor.ReadUInt16BE(fTbl_cmap.version);
    Cursor.ReadUInt16BE(fTbl_cmap.numTables);
    std::vector<TCmapTblRec> Records;
    for (uint32_t I = 0; I < fTbl_cmap.numTables; ++I) {
        TCmapTblRec Rec;
        if (!Cursor.ReadUInt16BE(Rec.platformID) || !Cursor.ReadUInt16BE(Rec.encodingID) ||
            !Cursor.ReadUInt32BE(Rec.offset))
            return false;
        Records.push_back(Rec);
    }
    // Takes the first usable subtable of each format from the Unicode and Windows platforms, and
    // stops once formats 4 and 12 are both there.
    for (const TCmapTblRec& Rec : Records) {
        if (Rec.platformID != 0 && Rec.platformID != 3) continue;
        if (Rec.offset >= TableEnd - TableStart) continue;  // the subtable lies outside the table
        TFontCursor Sub = Cursor;
        // The subtable is bounded by the end of the cmap table, not by the length it declares for
        // itself.
        Sub.Restrict(TableStart + Rec.offset, TableEnd - TableStart - Rec.offset);
        uint16_t Format = 0;
        Sub.ReadUInt16BE(Format);
        if (Format == 0 && fFormat0CodeMap.empty()) {
            uint16_t Length, Language;
            const Byte* Map;
            if (Sub.ReadUInt16BE(Length) && Sub.ReadUInt16BE(Language) && Sub.Take(256, Map))
                fFormat0CodeMap.assign(Map, Map + 256);
        } else if (Format == 4 && fFormat4CodeMap.empty()) {
            // A refused subtable may have left a partly filled map. Emptying it keeps look-ups
            // away from it and lets a later subtable of the same format be tried.
            if (!ReadCmapFormat4(Sub)) fFormat4CodeMap.clear();
            if (!fFormat12CodeMap.empty()) break;
        } else if (Format == 12 && fFormat12CodeMap.empty()) {
            if (!ReadCmapFormat12(Sub)) fFormat12CodeMap.clear();
            if (!fFormat4CodeMap.empty()) break;
        }
    }
    // A format 0 map covers just 256 codes and does not suffice alone.
    return !fFormat4CodeMap.empty() || !fFormat12CodeMap.empty();
}

bool TFontReader::ReadCmapFormat4(TFontCursor& Cursor) {
    uint16_t Length, Language, SegCountX2, SearchRange, EntrySelector, RangeShift, ReservedPad = 1;
    Cursor.ReadUInt16BE(Length);
    Cursor.ReadUInt16BE(Language);
    Cursor.ReadUInt16BE(SegCountX2);
    Cursor.ReadUInt16BE(SearchRange);
    Cursor.ReadUInt16BE(EntrySelector);
    // Testing the last read is enough: the cursor moves forward through words of equal size, so it
    // cannot succeed after an earlier one ran out.
    if (!Cursor.ReadUInt16BE(RangeShift)) return false;
    const size_t SegCount = SegCountX2 / 2;
    // Four arrays of segCount words and the pad must lie inside the table.
    if (SegCount == 0 || Cursor.Remaining() < SegCount * 8 + 2) return false;
    // The file holds four parallel arrays, one after the other; each loop below fills one field of
    // the segments, so the loops must keep this order.
    fFormat4CodeMap.resize(SegCount);
    for (TFormat4Rec& Seg : fFormat4CodeMap) Cursor.ReadUInt16BE(Seg.endCode);
    // The closing segment must end, and below also start, at 0xFFFF, so a search for a smaller
    // code has a segment to stop at.
    if (fFormat4CodeMap.back().endCode != 0xFFFF) return false;
    Cursor.ReadUInt16BE(ReservedPad);
    if (ReservedPad != 0) return false;
    for (TFormat4Rec& Seg : fFormat4CodeMap) Cursor.ReadUInt16BE(Seg.startCode);
    if (fFormat4CodeMap.back().startCode != 0xFFFF) return false;
    for (TFormat4Rec& Seg : fFormat4CodeMap) Cursor.ReadUInt16BE(Seg.idDelta);
    // Taken before the range offsets are read: GlyphIndexOf counts each offset from the place of
    // its own word in this array.
    fFormat4Offset = int32_t(Cursor.Position());
    fFormat4End = uint32_t(Cursor.End());
    for (TFormat4Rec& Seg : fFormat4CodeMap) Cursor.ReadUInt16BE(Seg.rangeOffset);
    // Noted once here, so that look-ups can halve a sorted map and still handle an unsorted one.
    fFormat4InOrder = std::ranges::is_sorted(fFormat4CodeMap, {}, &TFormat4Rec::endCode);
    return true;
}

bool TFontReader::ReadCmapFormat12(TFontCursor& Cursor) {
    uint16_t Reserved;
    uint32_t Length, Language, NumGroups;
    Cursor.ReadUInt16BE(Reserved);
    Cursor.ReadUInt32BE(Length);
    Cursor.ReadUInt32BE(Language);
    // A group takes 12 bytes, so 120 remaining bytes allow 10 groups. Checking before the resize
    // keeps a damaged count from asking for a huge vector.
    if (!Cursor.ReadUInt32BE(NumGroups) || NumGroups == 0 || Cursor.Remaining() / 12 < NumGroups) return false;
    fFormat12CodeMap.resize(NumGroups);
    for (TFormat12Group& Group : fFormat12CodeMap) {
        Cursor.ReadUInt32BE(Group.startCharCode);
        Cursor.ReadUInt32BE(Group.endCharCode);
        Cursor.ReadUInt32BE(Group.startGlyphCode);
    }
    fFormat12InOrder = std::ranges::is_sorted(fFormat12CodeMap, {}, &TFormat12Group::endCharCode);
    return true;
}

void TFontReader::ReadKernTable() {
    TFontCursor Cursor = DataCursor();
    if (!TableCursor(tblKern, 4, Cursor)) return;
    uint16_t Version, NTables = 0, SubVersion, SubLength, Coverage = 0, NPairs = 0, SearchRange, EntrySelector,
                      RangeShift;
    Cursor.ReadUInt16BE(Version);
    Cursor.ReadUInt16BE(NTables);
    if (NTables == 0) return;
    Cursor.ReadUInt16BE(SubVersion);
    Cursor.ReadUInt16BE(SubLength);
    Cursor.ReadUInt16BE(Coverage);
    // Coverage 1 means horizontal kerning in format 0, a sorted list of pairs. The first subtable
    // alone is considered; with another coverage the font has no kerning here.
    if (Coverage != 1) return;
    Cursor.ReadUInt16BE(NPairs);
    Cursor.ReadUInt16BE(SearchRange);
    Cursor.ReadUInt16BE(EntrySelector);
    if (!Cursor.ReadUInt16BE(RangeShift) || Cursor.Remaining() / 6 < NPairs) return;
    // The pairs stay in the font's data and are decoded by KernPair on request. The count is set
    // after the bounds check, so until then it remains the zero left by Clear.
    fKernPairsStart = Cursor.Position();
    fKernPairCount = NPairs;
}

TFormat0KernRec TFontReader::KernPair(uint32_t Index) const {
    // ReadKernTable counts only the pairs that lie within the data.
    if (Index >= fKernPairCount) return {};
    // A pair is three words: left glyph, right glyph and a signed adjustment.
    const Byte* P = fData + fKernPairsStart + 6 * uint64_t(Index);
    return {BigEndian16(P), BigEndian16(P + 2), int16_t(BigEndian16(P + 4))};
}

void TFontReader::ReadPostTable() {
    TFontCursor Cursor = DataCursor();
    if (!TableCursor(tblPost, 16, Cursor)) return;
    Cursor.ReadUInt16BE(fTbl_post.majorVersion);
    Cursor.ReadUInt16BE(fTbl_post.minorVersion);
    Cursor.ReadFixed(fTbl_post.italicAngle);
    Cursor.ReadInt16BE(fTbl_post.underlinePos);
    Cursor.ReadInt16BE(fTbl_post.underlineWidth);
    Cursor.ReadUInt32BE(fTbl_post.isFixedPitch);
}

void TFontReader::ReadOS2Table() {
    TFontCursor Cursor = DataCursor();
    if (!TableCursor(tblOS2, 74, Cursor)) return;
    // Passes the fields before fsSelection: 62 + 2 + 4 + 6 makes the 74 bytes required above.
    Cursor.Skip(62);
    Cursor.ReadUInt16BE(fTbl_os2.fsSelection);
    Cursor.Skip(4);  // first and last character index
    Cursor.ReadInt16BE(fTbl_os2.typoAscender);
    Cursor.ReadInt16BE(fTbl_os2.typoDescender);
    Cursor.ReadInt16BE(fTbl_os2.typoLineGap);
}

// ---- Look-ups -------------------------------------------------------------------

namespace {
// The first entry of Map whose last code (LastCode) is at least Code: found
// by halving in a map in order, entry by entry in a damaged one, the same
// entry both ways.
template <class TEntry, class TCode>
auto FirstEndingAtOrAfter(const std::vector<TEntry>& Map, bool InOrder, uint32_t Code, TCode TEntry::*LastCode) {
    // True for entries that end before Code. With last codes 90, 122 and 65535, code 100 lands on
    // the second entry; the caller must still compare its first code, as Code may lie in a gap
    // between entries.
    const auto Before = [Code, LastCode](const TEntry& Entry) { return Entry.*LastCode < Code; };
    return InOrder ? std::partition_point(Map.begin(), Map.end(), Before)
                   : std::find_if_not(Map.begin(), Map.end(), Before);
}
}  // namespace

// One map is chosen by the code and by which maps exist, and there is no second try in another
// when it yields nothing. Glyph 0, the missing glyph, is the answer for codes without one.
uint16_t TFontReader::GlyphIndexOf(uint32_t Code) {
    uint32_t Glyph = 0;
    if (Code < 256 && !fFormat0CodeMap.empty()) {
        Glyph = fFormat0CodeMap[Code];
    } else if (!fFormat12CodeMap.empty()) {
        const auto Group =
            FirstEndingAtOrAfter(fFormat12CodeMap, fFormat12InOrder, Code, &TFormat12Group::endCharCode);
        // A group maps consecutive codes to consecutive glyphs: with start code 0x4E00 and start
        // glyph 500, code 0x4E05 gives 505.
        if (Group != fFormat12CodeMap.end() && Code >= Group->startCharCode)
            Glyph = uint16_t((Group->startGlyphCode & 0xFFFF) + Code - Group->startCharCode);
    } else if (Code < 0xFFFF && !fFormat4CodeMap.empty()) {
        const auto Seg = FirstEndingAtOrAfter(fFormat4CodeMap, fFormat4InOrder, Code, &TFormat4Rec::endCode);
        const bool Held = Seg != fFormat4CodeMap.end() && Code >= Seg->startCode;
        if (Held && Seg->rangeOffset == 0) {
            // The sum is meant to wrap at 65536, which is how a delta lowers a code: 65 + 0xFFE0
            // becomes 33.
            Glyph = uint16_t(Code + Seg->idDelta);
        } else if (Held) {
            const size_t I = size_t(Seg - fFormat4CodeMap.begin());
            TFontCursor Cursor = DataCursor();
            const uint64_t At = uint64_t(fFormat4Offset) + Seg->rangeOffset + 2 * (I + Code - Seg->startCode);
            // An offset leading past the table leaves an empty cursor, and the code then has no
            // glyph.
            Cursor.Restrict(At, At < fFormat4End ? fFormat4End - At : 0);
            uint16_t Value = 0;
            Cursor.ReadUInt16BE(Value);
            if (Value != 0 && Value < NumGlyphs()) Glyph = uint16_t(Value + Seg->idDelta);
        }
    }
    // A damaged map may name a glyph beyond the count; it becomes the missing glyph, so callers
    // can use the result as an index.
    return Glyph < NumGlyphs() ? uint16_t(Glyph) : 0;
}

TFontTable_Hmtx TFontReader::HorzMetricsOf(uint16_t Glyph) {
    TFontTable_Hmtx Result{};
    TFontCursor Cursor = DataCursor();
    const uint64_t LongCount = fTbl_hhea.numLongHorMets;
    if (LongCount == 0 || !TableCursor(tblHmtx, 0, Cursor)) return Result;
    const uint64_t Start = Cursor.Position();
    // The table starts with LongCount records of advance and bearing, 4 bytes each. Glyphs after
    // those share the last record's advance.
    Cursor.Seek(Start + 4 * std::min<uint64_t>(Glyph, LongCount - 1));
    Cursor.ReadUInt16BE(Result.advanceWidth);
    if (Glyph < LongCount) {
        Cursor.ReadInt16BE(Result.leftSideBearing);
    } else {
        // Bare bearings of 2 bytes follow the long records: 4 * LongCount + 2 * (Glyph -
        // LongCount), shortened. With 3 long records, glyph 5 is at 6 + 10 = 16 bytes.
        Cursor.Seek(Start + 2 * LongCount + 2 * uint64_t(Glyph));
        Cursor.ReadInt16BE(Result.leftSideBearing);
    }
    return Result;
}

TArrayOfTKern TFontReader::KernListOf(uint16_t Glyph) const {
    TArrayOfTKern Result;
    if (Glyph >= NumGlyphs()) return Result;
    // The pairs are sorted by the left glyph, then the right: the first of
    // Glyph's is found by halving.
    uint32_t First = 0;
    // Pairs before First have a smaller left glyph, and those from First + Count on do not. For
    // left glyphs 3, 5, 5, 9 and Glyph 5, Count goes 4, 2, 1, 0 and First ends at 1. With no match
    // the walk below stops at once.
    for (uint32_t Count = fKernPairCount; Count > 0;) {
        const uint32_t Half = Count / 2;
        if (KernPair(First + Half).left < Glyph) {
            First += Half + 1;
            Count -= Half + 1;
        } else {
            Count = Half;
        }
    }
    for (uint32_t I = First; I < fKernPairCount; ++I) {
        const TFormat0KernRec Pair = KernPair(I);
        if (Pair.left != Glyph) break;
        // A pair naming a glyph the font does not have is of no use.
        if (Pair.right < NumGlyphs()) Result.push_back({Pair.right, Pair.value});
    }
    return Result;
}

TFontInfo TFontReader::FontInfo() const {
    // Without a valid font the caller gets a blank record, though fFontInfo may still hold names
    // from a refused one.
    if (!IsValidFontFormat()) return TFontInfo();
    TFontInfo Result = fFontInfo;
    Result.unitsPerEm = fTbl_head.unitsPerEm;
    Result.xMin = fTbl_head.xMin;
    Result.yMin = fTbl_head.yMin;
    Result.xMax = fTbl_head.xMax;
    Result.yMax = fTbl_head.yMax;
    // A font without an OS/2 table has fsSelection zero and so uses the hhea metrics.
    const bool Typographic = fTbl_os2.fsSelection & UseTypoMetrics;
    Result.ascent = Typographic ? fTbl_os2.typoAscender : fTbl_hhea.ascent;
    // Descents are usually stored as negative distances below the baseline; callers get the size
    // alone, so -200 becomes 200.
    Result.descent = std::abs(int32_t(Typographic ? fTbl_os2.typoDescender : fTbl_hhea.descent));
    Result.lineGap = Typographic ? fTbl_os2.typoLineGap : fTbl_hhea.lineGap;
    Result.advWidthMax = fTbl_hhea.advWidthMax;
    Result.minLSB = fTbl_hhea.minLSB;
    Result.minRSB = fTbl_hhea.minRSB;
    Result.xMaxExtent = fTbl_hhea.xMaxExtent;
    return Result;
}
