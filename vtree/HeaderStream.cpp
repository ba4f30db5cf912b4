// The header's layout in a stream: the columns with their settings and
// display order, the header's settings, font and constraints. One walk over
// each record serves reading and writing, so that order and versions cannot
// drift apart. A stream is read whole before anything changes, so a damaged
// one leaves the header as it was.
#include "vtree/BaseTree.h"
#include "vtree/Header.h"

// The stored form of one column.
struct TColumnRecord {
    // Texts are kept as they are, while enumerations and option sets below are held as plain
    // ordinals and bit masks until ApplyRecord casts them back.
    String Text, Hint;
    // A field the stored version lacks stays 0 here. ApplyRecord tests the version again, so that
    // such a 0 does not overwrite the column's own value.
    int32_t Width = 0, MinWidth = 0, MaxWidth = 0, Style = 0, ImageIndex = 0, Layout = 0, Margin = 0, Spacing = 0,
            BiDiMode = 0, Options = 0, Tag = 0, Alignment = 0, Color = 0, CaptionAlignment = 0;
};

// The stored form of the column collection.
struct TColumnsRecord {
    std::vector<TColumnRecord> Columns;
    // Indexed by display position, with a column index as the value: {2, 0, 1} shows column 2
    // first, then column 0, then column 1.
    std::vector<int32_t> Positions;
    int32_t DefaultWidth = 0;
};

namespace {

// Written by every save and the highest version the header's load accepts. A new field needs a
// higher number here and the same version test both in its walk and where the record is applied.
constexpr int32_t HeaderStreamVersion = 6;
// Must name the same bit that SetToMask gives the option, because WalkColumn tests the raw mask
// before any set exists.
constexpr int32_t UseCaptionAlignmentBit = 1 << coUseCaptionAlignment;

// The stored form of the header.
struct THeaderRecord {
    TColumnsRecord Columns;
    int32_t AutoSizeIndex = 0, Background = 0, Height = 0, Options = 0, Style = 0, FontColor = 0, FontHeight = 0;
    UTF8String FontName;
    int32_t FontPitch = 0, FontStyle = 0, MainColumn = 0, SortColumn = 0, SortDirection = 0, ParentFont = 0,
            MaxHeight = 0, MinHeight = 0, DefaultHeight = 0, MaxHeightPercent = 0, MaxWidthPercent = 0,
            MinHeightPercent = 0, MinWidthPercent = 0;
};

[[noreturn]] void StreamReadError() { throw EReadError(L"Stream read error"); }

// Reads the stored values, never past the end of the stream and never
// making room for more than the stream can still hold.
class TRecordReader {
public:
    static constexpr bool Reading = true;
    // The budget is measured from the stream's position at construction, so a reader must be made
    // where its reading starts. Moving the stream afterwards makes FLeft wrong.
    explicit TRecordReader(TStream* Stream) : FStream(Stream), FLeft(Stream->Size() - Stream->Position()) {}

    void Int(int32_t& Value) {
        // The bytes are claimed before they are read, so a stream that is too short throws here
        // and Value is not touched.
        Take(sizeof(Value));
        FStream->ReadBuffer(&Value, sizeof(Value));
    }
    // An enumeration's ordinal, below Count.
    void Ordinal(int32_t& Value, int32_t Count) {
        Int(Value);
        // Checked while still a number, since the value is later cast to its enumeration without
        // another test.
        if (Value < 0 || Value >= Count) StreamReadError();
    }
    // A count of items that take at least ItemBytes each.
    void Count(int32_t& Value, int64_t ItemBytes) {
        Int(Value);
        // The product is formed in 64 bits, so a large count cannot overflow it. With 100 bytes
        // left, a count of 1000 items of 52 bytes asks for 52000 and throws before a container is
        // resized.
        if (Value < 0 || Value * ItemBytes > FLeft) StreamReadError();
    }
    void Text(String& Value) { Chars(Value); }
    void Text(UTF8String& Value) { Chars(Value); }

private:
    template <class S>
    void Chars(S& Value) {
        int32_t Length = 0;
        // The stored length counts characters, not bytes. It is checked against the remaining
        // bytes before the resize, so a corrupt length cannot cause a huge allocation.
        Count(Length, sizeof(typename S::value_type));
        Value.resize(static_cast<size_t>(Length));
        Take(int64_t{Length} * static_cast<int64_t>(sizeof(typename S::value_type)));
        FStream->ReadBuffer(Value.data(), int64_t{Length} * static_cast<int64_t>(sizeof(typename S::value_type)));
    }
    void Take(int64_t Bytes) {
        if (Bytes > FLeft) StreamReadError();
        FLeft -= Bytes;
    }
    TStream* FStream;
    int64_t FLeft;
};

// Offers the same calls as TRecordReader, so that the Walk templates compile against either. The
// limits given to Ordinal and Count are ignored here, because the values come from a live header
// rather than from a stream.
class TRecordWriter {
public:
    static constexpr bool Reading = false;
    explicit TRecordWriter(TStream* Stream) : FStream(Stream) {}

    void Int(const int32_t& Value) { FStream->WriteBuffer(&Value, sizeof(Value)); }
    void Ordinal(const int32_t& Value, int32_t) { Int(Value); }
    void Count(const int32_t& Value, int64_t) { Int(Value); }
    void Text(const String& Value) { Chars(Value); }
    void Text(const UTF8String& Value) { Chars(Value); }

private:
    template <class S>
    void Chars(const S& Value) {
        const auto Length = static_cast<int32_t>(Value.size());
        Int(Length);
        FStream->WriteBuffer(Value.data(), int64_t{Length} * static_cast<int64_t>(sizeof(typename S::value_type)));
    }
    TStream* FStream;
};

// The smallest stored column: two empty texts and eleven numbers.
constexpr int64_t MinColumnBytes = 4 + 4 + 11 * 4;

// The order of these calls is the stored format, and moving one makes existing streams unreadable.
// New fields go behind a version test. A stream without a version is walked with -1, which fails
// each of the tests.
template <class TIO, class TColumn>
void WalkColumn(TIO& IO, TColumn& C, int32_t Version) {
    IO.Text(C.Text);
    IO.Text(C.Hint);
    IO.Int(C.Width);
    IO.Int(C.MinWidth);
    IO.Int(C.MaxWidth);
    IO.Ordinal(C.Style, vsOwnerDraw + 1);
    IO.Int(C.ImageIndex);
    IO.Ordinal(C.Layout, blGlyphBottom + 1);
    IO.Int(C.Margin);
    IO.Int(C.Spacing);
    IO.Ordinal(C.BiDiMode, bdRightToLeftReadingOnly + 1);
    IO.Int(C.Options);
    if (Version >= 1) {
        IO.Int(C.Tag);
        IO.Ordinal(C.Alignment, taCenter + 1);
    }
    if (Version >= 2) IO.Int(C.Color);
    // Present only when the option bit is set, so Options must be walked before this line. When
    // reading, the bit comes from the value just read, which keeps both directions in step.
    if (Version >= 6 && (C.Options & UseCaptionAlignmentBit)) IO.Ordinal(C.CaptionAlignment, taCenter + 1);
}

template <class TIO, class TColumns>
void WalkColumns(TIO& IO, TColumns& R, int32_t Version) {
    // The number of columns when writing; when reading, the record is still empty and the stored
    // count replaces this 0.
    auto Count = static_cast<int32_t>(R.Columns.size());
    // The 52 bytes per column cover its two text lengths, its ten unconditional numbers and its
    // entry in Positions.
    IO.Count(Count, MinColumnBytes);
    if (Count > 0) {
        // Only the reader makes room. The writer's record is already filled and must hold as many
        // positions as columns, since reading takes Count of each.
        if constexpr (TIO::Reading) {
            R.Columns.resize(static_cast<size_t>(Count));
            R.Positions.resize(static_cast<size_t>(Count));
        }
        for (auto& Column : R.Columns) WalkColumn(IO, Column, Version);
        for (auto& Position : R.Positions) IO.Int(Position);
    }
    // Stored even when there are no columns, hence outside the block above.
    if (Version >= 5) IO.Int(R.DefaultWidth);
}

template <class TIO, class THeader>
void WalkHeader(TIO& IO, THeader& H, int32_t Version) {
    WalkColumns(IO, H.Columns, Version);
    IO.Int(H.AutoSizeIndex);
    IO.Int(H.Background);
    IO.Int(H.Height);
    IO.Int(H.Options);
    IO.Ordinal(H.Style, hsPlates + 1);
    IO.Int(H.FontColor);
    IO.Int(H.FontHeight);
    IO.Text(H.FontName);
    IO.Ordinal(H.FontPitch, fpFixed + 1);
    IO.Int(H.FontStyle);
    if (Version >= 1) {
        IO.Int(H.MainColumn);
        IO.Int(H.SortColumn);
        IO.Ordinal(H.SortDirection, sdDescending + 1);
    }
    // Older streams end here. The fields below keep their zeros, and the load does not apply them
    // for such a version.
    if (Version < 5) return;
    IO.Int(H.ParentFont);
    IO.Int(H.MaxHeight);
    IO.Int(H.MinHeight);
    IO.Int(H.DefaultHeight);
    // The order of this list is part of the format as well: both maximums, then both minimums,
    // height before width.
    for (int32_t* Percent : {&H.MaxHeightPercent, &H.MaxWidthPercent, &H.MinHeightPercent, &H.MinWidthPercent})
        IO.Int(*Percent);
}

// Sets as bit masks: bit n is the member with ordinal n.
template <class E, size_t N>
int32_t SetToMask(const TSet<E, N>& Set, int32_t Members) {
    // Unsigned, so that a member with ordinal 31 can be shifted into the top bit without signed
    // overflow.
    uint32_t Mask = 0;
    for (int32_t I = 0; I < Members; ++I)
        if (Set.Contains(static_cast<E>(I))) Mask |= 1u << I;
    return static_cast<int32_t>(Mask);
}

// Bits at or above Members are dropped, so a mask with unknown bits still gives a valid set. With
// Members 4, mask 21 (binary 10101) yields ordinals 0 and 2, and bit 4 is ignored.
template <class E, size_t N>
TSet<E, N> MaskToSet(int32_t Mask, int32_t Members) {
    TSet<E, N> Set;
    for (int32_t I = 0; I < Members; ++I)
        if (static_cast<uint32_t>(Mask) & (1u << I)) Set.Include(static_cast<E>(I));
    return Set;
}

// Each count is taken from the last member of its enumeration. A member appended behind it is
// neither saved nor loaded until the count names it, and reordering members changes the meaning of
// masks already stored.
constexpr int32_t ColumnOptionCount = coStyleColor + 1;
constexpr int32_t HeaderOptionCount = hoAutoResizeInclCaption + 1;
constexpr int32_t FontStyleCount = fsStrikeOut + 1;

// Brings a stored number into range instead of rejecting the stream: 150 becomes 100 and -5
// becomes 0.
TVTConstraintPercent Percent(int32_t Value) { return static_cast<TVTConstraintPercent>(std::clamp(Value, 0, 100)); }

}  // namespace

// ---- Column ----------------------------------------------------------------------------------------

TColumnRecord TVirtualTreeColumn::StoredRecord() const {
    TColumnRecord R;
    R.Text = FText;
    R.Hint = FHint;
    R.Width = FWidth;
    R.MinWidth = FMinWidth;
    R.MaxWidth = FMaxWidth;
    R.Style = FStyle;
    R.ImageIndex = FImageIndex;
    R.Layout = FLayout;
    R.Margin = FMargin;
    R.Spacing = FSpacing;
    R.BiDiMode = FBiDiMode;
    R.Options = SetToMask(FOptions, ColumnOptionCount);
    R.Tag = static_cast<int32_t>(FTag);
    R.Alignment = FAlignment;
    R.Color = FColor;
    R.CaptionAlignment = FCaptionAlignment;
    return R;
}

// Expects a record whose ordinals were checked by the reader, because the casts below do not check
// them.
void TVirtualTreeColumn::ApplyRecord(const TColumnRecord& R, int32_t Version) {
    SetText(R.Text);
    FHint = R.Hint;
    SetWidth(R.Width);
    SetMinWidth(R.MinWidth);
    SetMaxWidth(R.MaxWidth);
    SetStyle(static_cast<TVirtualTreeColumnStyle>(R.Style));
    SetImageIndex(R.ImageIndex);
    SetLayout(static_cast<TVTHeaderColumnLayout>(R.Layout));
    SetMargin(R.Margin);
    SetSpacing(R.Spacing);
    SetBiDiMode(static_cast<TBiDiMode>(R.BiDiMode));
    // Streams before version 3 do carry an options number. It is read to keep the place in the
    // stream but not applied, so the column keeps the options it has.
    if (Version >= 3) SetOptions(MaskToSet<TVTColumnOption, 32>(R.Options, ColumnOptionCount));
    if (Version >= 1) {
        FTag = R.Tag;
        SetAlignment(static_cast<TAlignment>(R.Alignment));
    }
    if (Version >= 2) SetColor(R.Color);
    // Tests the options set a few lines above, which mirrors the condition under which WalkColumn
    // reads the value.
    if (Version >= 6 && FOptions.Contains(coUseCaptionAlignment))
        SetCaptionAlignment(static_cast<TAlignment>(R.CaptionAlignment));
}

// The whole column is read before the first setter runs. On a read error the column is unchanged,
// but the stream is not moved back as the header's load does.
void TVirtualTreeColumn::LoadFromStream(TStream* Stream, int32_t Version) {
    TColumnRecord R;
    TRecordReader Reader(Stream);
    WalkColumn(Reader, R, Version);
    ApplyRecord(R, Version);
}

// Writes neither marker nor version, so whoever loads the column must pass the version it was
// saved with.
void TVirtualTreeColumn::SaveToStream(TStream* Stream) {
    TColumnRecord R = StoredRecord();
    TRecordWriter Writer(Stream);
    WalkColumn(Writer, R, HeaderStreamVersion);
}

// ---- Collection ------------------------------------------------------------------------------------

void TVirtualTreeColumns::ApplyRecord(const TColumnsRecord& R, int32_t Version) {
    // Runs for an empty record too, so loading a header without columns removes the present ones.
    Clear();
    if (!R.Columns.empty()) {
        BeginUpdate();
        // Ends the update even when adding a column throws, so the update count stays balanced.
        TFinally Done([this] { EndUpdate(); });
        for (const TColumnRecord& Column : R.Columns) Add()->ApplyRecord(Column, Version);
        // Positions as stored; the end of the update repairs what does not fit.
        FPositionToIndex.assign(R.Positions.begin(), R.Positions.end());
        // Gives each column the inverse of the list: for {2, 0, 1}, column 2 gets position 0,
        // column 0 gets 1 and column 1 gets 2. An index that names no column is skipped here.
        for (size_t P = 0; P < FPositionToIndex.size(); ++P)
            if (IsValidColumn(FPositionToIndex[P])) Items(FPositionToIndex[P])->FPosition = static_cast<TColumnPosition>(P);
    }
    if (Version >= 5) FDefaultWidth = R.DefaultWidth;
}

void TVirtualTreeColumns::LoadFromStream(TStream* Stream, int32_t Version) {
    TColumnsRecord R;
    TRecordReader Reader(Stream);
    WalkColumns(Reader, R, Version);
    ApplyRecord(R, Version);
}

TColumnsRecord TVirtualTreeColumns::StoredRecord() const {
    TColumnsRecord R;
    // Columns are stored by index, not in display order; the order travels separately in
    // Positions.
    for (int32_t I = 0; I < Count(); ++I) R.Columns.push_back(Items(I)->StoredRecord());
    R.Positions.assign(FPositionToIndex.begin(), FPositionToIndex.end());
    R.DefaultWidth = FDefaultWidth;
    return R;
}

void TVirtualTreeColumns::SaveToStream(TStream* Stream) {
    TColumnsRecord R = StoredRecord();
    TRecordWriter Writer(Stream);
    WalkColumns(Writer, R, HeaderStreamVersion);
}

// ---- Header ------------------------------------------------------------------------------------------

void TVTHeader::SaveToStream(TStream* Stream) {
    THeaderRecord H;
    H.Columns = FColumns->StoredRecord();
    H.AutoSizeIndex = FAutoSizeIndex;
    H.Background = FBackgroundColor;
    H.Height = FHeight;
    H.Options = SetToMask(FOptions, HeaderOptionCount);
    H.Style = FStyle;
    H.FontColor = FFont->Color();
    H.FontHeight = FFont->Height();
    H.FontName = UTF8Encode(FFont->Name());
    H.FontPitch = FFont->Pitch();
    H.FontStyle = SetToMask(FFont->Style(), FontStyleCount);
    H.MainColumn = FMainColumn;
    H.SortColumn = FSortColumn;
    H.SortDirection = FSortDirection;
    H.ParentFont = FParentFont;
    H.MaxHeight = FMaxHeight;
    H.MinHeight = FMinHeight;
    H.DefaultHeight = FDefaultHeight;
    H.MaxHeightPercent = FFixedAreaConstraints->MaxHeightPercent();
    H.MaxWidthPercent = FFixedAreaConstraints->MaxWidthPercent();
    H.MinHeightPercent = FFixedAreaConstraints->MinHeightPercent();
    H.MinWidthPercent = FFixedAreaConstraints->MinWidthPercent();
    TRecordWriter Writer(Stream);
    // A column count is never negative, so a leading -1 tells a stream with a version from one
    // that begins with the count.
    int32_t Marker = -1;
    int32_t Version = HeaderStreamVersion;
    Writer.Int(Marker);
    Writer.Int(Version);
    WalkHeader(Writer, H, HeaderStreamVersion);
}

void TVTHeader::LoadFromStream(TStream* Stream) {
    // A stream without marker begins with the column count.
    const int64_t Start = Stream->Position();
    THeaderRecord H;
    // Stays -1 for a stream without marker, so that every test for a minimum version fails, even
    // the one for version 1.
    int32_t Version = -1;
    try {
        TRecordReader Reader(Stream);
        int32_t First = 0;
        Reader.Int(First);
        // Zero belongs to the other branch: it is the count of a header without columns.
        if (First < 0) {
            // Accepts 0 to 6. A stream of a later version throws here, before anything in the
            // header has changed.
            Reader.Ordinal(Version, HeaderStreamVersion + 1);
        } else {
            Stream->SetPosition(Start);
            // The old reader has already deducted the four bytes of the count, which WalkColumns
            // is about to read again, so its budget would be too small.
            Reader = TRecordReader(Stream);
        }
        WalkHeader(Reader, H, Version);
    } catch (const EReadError&) {
        // Puts the stream back where the caller had it before the error is passed on.
        Stream->SetPosition(Start);
        throw;
    }

    FStates.Include(hsLoading);
    const TVTHeaderOptions OldOptions = FOptions;
    // No header option is active while columns and sizes are set. The old options return before
    // SetOptions, so that it starts from what the header had before the load.
    FOptions = {};
    // Runs when the method is left, also by an exception, so hsLoading cannot stay set. The frame
    // and the owner are told once, after all values are in.
    TFinally Done([this] {
        FStates.Exclude(hsLoading);
        UpdateHeaderFrame();
        FOwner->DoColumnResize(NoColumn);
    });
    // The columns come first because the auto-size, main and sort columns set below refer to them.
    FColumns->ApplyRecord(H.Columns, Version);
    SetAutoSizeIndex(H.AutoSizeIndex);
    SetBackground(H.Background);
    SetHeight(H.Height);
    FOptions = OldOptions;
    SetOptions(MaskToSet<TVTHeaderOption, 32>(H.Options, HeaderOptionCount));
    SetStyle(static_cast<TVTHeaderStyle>(H.Style));
    FFont->SetColor(H.FontColor);
    FFont->SetHeight(H.FontHeight);
    FFont->SetName(UTF8Decode(H.FontName));
    FFont->SetPitch(static_cast<TFontPitch>(H.FontPitch));
    FFont->SetStyle(MaskToSet<TFontStyle, 64>(H.FontStyle, FontStyleCount));
    if (Version >= 1) {
        SetMainColumn(H.MainColumn);
        SetSortColumn(H.SortColumn);
        SetSortDirection(static_cast<TSortDirection>(H.SortDirection));
    }
    if (Version >= 5) {
        // Any number but 0 counts as true. The flag follows the font's own settings, so the stored
        // value is set last.
        SetParentFont(H.ParentFont != 0);
        FMaxHeight = H.MaxHeight;
        FMinHeight = H.MinHeight;
        FDefaultHeight = H.DefaultHeight;
        TVTFixedAreaConstraints& Constraints = *FFixedAreaConstraints;
        Constraints.FMaxHeightPercent = Percent(H.MaxHeightPercent);
        Constraints.FMaxWidthPercent = Percent(H.MaxWidthPercent);
        Constraints.FMinHeightPercent = Percent(H.MinHeightPercent);
        Constraints.FMinWidthPercent = Percent(H.MinWidthPercent);
    }
}
