// The header's layout in a stream: round trips, streams of every older
// version written by hand, and damaged streams, which must fail without
// touching the header.
#include <gtest/gtest.h>

#include <vector>

#include "tests/vtree/TestTree.h"

namespace {

// A stream built value by value, little-endian.
struct TBytes {
    std::vector<Byte> Data;
    void I32(int32_t Value) {
        // The value is shifted as unsigned, so a negative number has well-defined bits: -1 becomes
        // four 0xFF bytes, and 6 becomes 06 00 00 00.
        for (int Shift = 0; Shift < 32; Shift += 8) Data.push_back(static_cast<Byte>(static_cast<uint32_t>(Value) >> Shift));
    }
    void Wide(const String& S) {
        // The count is in characters, not bytes; two bytes follow for each, low byte first. "Name"
        // takes 4 + 8 bytes.
        I32(static_cast<int32_t>(S.size()));
        for (Char C : S) {
            Data.push_back(static_cast<Byte>(C & 0xFF));
            Data.push_back(static_cast<Byte>(C >> 8));
        }
    }
    void Utf8(const std::string& S) {
        // Unlike Wide, the count here is the number of bytes that follow, so "Liberation Mono"
        // takes 4 + 15. The offsets computed in the damaged-stream test rely on this.
        I32(static_cast<int32_t>(S.size()));
        Data.insert(Data.end(), S.begin(), S.end());
    }
};

// Lies below every real version, so all the Version >= N tests in the writers are false for it,
// just as they are for the fields a version 0 stream lacks.
constexpr int32_t NoMarker = -1;
// The enumerators serve as bit numbers. coDraggable is left out on purpose: its absence after
// loading shows that the mask was applied.
constexpr int32_t ColumnMask = (1 << coAllowClick) | (1 << coResizable) | (1 << coVisible) | (1 << coUseCaptionAlignment);
constexpr int32_t HeaderMask = (1 << hoVisible) | (1 << hoDrag) | (1 << hoShowSortGlyphs);

// Appends one column's record. Fields are added at the end as the version rises, so the order of
// the writes is the format; versions 3, 4 and 5 add nothing to the record itself.
void WriteColumn(TBytes& B, int32_t Version, const String& Text, int32_t Width) {
    B.Wide(Text);
    B.Wide(L"Hint of " + Text);
    // Width comes before its limits, 0 and 500. That order matters to the reader: the width is
    // checked against the limits the column has at that moment, not against the two values that
    // follow.
    for (int32_t Value : {Width, 0, 500, 0 /*style*/, 2 /*image*/, 0 /*layout*/, 6 /*margin*/, 5 /*spacing*/, 0})
        B.I32(Value);
    B.I32(ColumnMask);
    if (Version >= 1) {
        // Has the top bit set, so it must come back sign-extended as -2147483647 in the wider tag,
        // not as a large positive number.
        B.I32(static_cast<int32_t>(0x80000001u));  // Tag
        B.I32(taRightJustify);
    }
    if (Version >= 2) B.I32(0x00FF00);
    if (Version >= 6) B.I32(taCenter);
}

// A header of two columns in the form a writer of Version left it (NoMarker:
// a writer from before the marker).
TBytes HeaderStream(int32_t Version) {
    TBytes B;
    if (Version != NoMarker) {
        // A stream without the marker starts with the column count, which cannot be negative, so a
        // leading -1 tells the two forms apart.
        B.I32(-1);
        B.I32(Version);
    }
    B.I32(2);
    WriteColumn(B, Version, L"Name", 120);
    WriteColumn(B, Version, L"Size", 5);
    // The display order, after the last column record: the second column is shown first and the
    // first column second.
    B.I32(1);
    B.I32(0);
    // The default column width stands between the positions and the header's own values, not with
    // the other version 5 fields at the end.
    if (Version >= 5) B.I32(77);
    for (int32_t Value : std::initializer_list<int32_t>{1 /*auto size*/, 0x123456, 30 /*height*/, HeaderMask, hsPlates, 0x0000FF, -13}) B.I32(Value);
    B.Utf8("Liberation Mono");
    B.I32(fpFixed);
    B.I32(3);  // bold, italic
    if (Version >= 1)
        for (int32_t Value : std::initializer_list<int32_t>{1 /*main*/, 0 /*sort*/, sdDescending}) B.I32(Value);
    // After the parent font flag come the maximum, minimum and default height, then the
    // percentages in the order maximum height, maximum width, minimum height, minimum width. Eight
    // distinct numbers make a swapped pair show up.
    if (Version >= 5)
        for (int32_t Value : {0 /*parent font*/, 300, 12, 25, 10, 90, 5, 20}) B.I32(Value);
    return B;
}

// The header's height would otherwise follow the font read after it.
void KeepHeightFromFont(TTestTree& Tree) {
    Tree.TreeOptions()->SetAutoOptions(Tree.TreeOptions()->AutoOptions() - toAutoChangeScale);
}

void Load(TVTHeader* Header, const TBytes& B) {
    TMemoryStream Stream;
    Stream.WriteBuffer(B.Data.data(), static_cast<int64_t>(B.Data.size()));
    // Writing leaves the position at the end, so without this the header would read from an
    // exhausted stream.
    Stream.SetPosition(0);
    Header->LoadFromStream(&Stream);
}

// Returns the header's complete saved form. The tests compare two such byte vectors to tell
// whether headers are the same in everything that is streamed.
std::vector<Byte> Saved(TVTHeader* Header) {
    TMemoryStream Stream;
    Header->SaveToStream(&Stream);
    std::vector<Byte> Result(static_cast<size_t>(Stream.Size()));
    Stream.SetPosition(0);
    Stream.ReadBuffer(Result.data(), Stream.Size());
    return Result;
}

TEST(VTreeHeaderStream, EachVersionReadsWhatItsWriterWrote) {
    for (int32_t Version : {NoMarker, 0, 1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(testing::Message() << "version " << Version);
        TTestTree Fresh(nullptr);
        // Never loaded; it supplies the default colour expected of streams older than version 2,
        // which carry none.
        TVirtualTreeColumn* Default = Fresh.Header()->Columns()->Add();
        TTestTree Tree(nullptr);
        KeepHeightFromFont(Tree);
        TVTHeader* Header = Tree.Header();
        Load(Header, HeaderStream(Version));
        TVirtualTreeColumns* Columns = Header->Columns();
        ASSERT_EQ(Columns->Count(), 2);
        TVirtualTreeColumn* Name = Columns->Items(0);
        TVirtualTreeColumn* Size = Columns->Items(1);
        EXPECT_EQ(Name->Text(), L"Name");
        EXPECT_EQ(Name->Hint(), L"Hint of Name");
        EXPECT_EQ(Name->Width(), 120);
        EXPECT_EQ(Name->MaxWidth(), 500);
        EXPECT_EQ(Name->MinWidth(), 0);
        // The default minimum applies while the width is read.
        EXPECT_EQ(Size->Width(), 10);
        EXPECT_EQ(Name->ImageIndex(), 2);
        EXPECT_EQ(Name->Margin(), 6);
        EXPECT_EQ(Name->Spacing(), 5);
        // The stream placed the columns in reverse, so position 0 holds column 1 and position 1
        // column 0.
        EXPECT_EQ(Columns->ColumnFromPosition(0u), 1);
        EXPECT_EQ(Columns->ColumnFromPosition(1u), 0);
        EXPECT_EQ(Name->Tag(), Version >= 1 ? -2147483647 : 0);
        EXPECT_EQ(Name->Alignment(), Version >= 1 ? taRightJustify : taLeftJustify);
        EXPECT_EQ(Name->Color(), Version >= 2 ? 0x00FF00 : Default->Color());
        EXPECT_EQ(Name->Options().Contains(coDraggable), Version < 3) << "applied options drop coDraggable";
        // From version 3 the mask switches the caption's own alignment on, but until version 6
        // none is stored, so it is the default, left. Before version 3 the caption follows the
        // column's alignment: right for versions 1 and 2, left for older streams.
        const TAlignment Caption = Version >= 6 ? taCenter : Version >= 3 ? taLeftJustify : Name->Alignment();
        EXPECT_EQ(Name->CaptionAlignment(), Caption);
        EXPECT_EQ(Columns->DefaultWidth(), Version >= 5 ? 77 : 50);

        EXPECT_EQ(Header->AutoSizeIndex(), 1);
        EXPECT_EQ(Header->Background(), 0x123456);
        EXPECT_EQ(Header->Height(), 30);
        EXPECT_EQ(Header->Options(), (TVTHeaderOptions{hoVisible, hoDrag, hoShowSortGlyphs}));
        EXPECT_EQ(Header->Style(), hsPlates);
        TFont* Font = Header->Font();
        EXPECT_EQ(Font->Color(), 0x0000FF);
        EXPECT_EQ(Font->Height(), -13);
        EXPECT_EQ(Font->Name(), L"Liberation Mono");
        EXPECT_EQ(Font->Pitch(), fpFixed);
        EXPECT_EQ(Font->Style(), (TFontStyles{fsBold, fsItalic}));
        EXPECT_EQ(Header->MainColumn(), Version >= 1 ? 1 : 0);
        EXPECT_EQ(Header->SortColumn(), Version >= 1 ? 0 : NoColumn);
        EXPECT_EQ(Header->SortDirection(), Version >= 1 ? sdDescending : sdAscending);
        // For streams before version 5 these and the percentages below must be the header's
        // defaults, untouched by the load.
        EXPECT_EQ(Header->MaxHeight(), Version >= 5 ? 300 : 10000);
        EXPECT_EQ(Header->MinHeight(), Version >= 5 ? 12 : 10);
        EXPECT_EQ(Header->DefaultHeight(), Version >= 5 ? 25 : 19);
        TVTFixedAreaConstraints* Constraints = Header->FixedAreaConstraints();
        EXPECT_EQ(Constraints->MaxHeightPercent(), Version >= 5 ? 10 : 0);
        EXPECT_EQ(Constraints->MaxWidthPercent(), Version >= 5 ? 90 : 95);
        EXPECT_EQ(Constraints->MinHeightPercent(), Version >= 5 ? 5 : 0);
        EXPECT_EQ(Constraints->MinWidthPercent(), Version >= 5 ? 20 : 0);
        EXPECT_FALSE(Header->States().Contains(hsLoading));
    }
}

TEST(VTreeHeaderStream, AWrittenHeaderReadsBackTheSame) {
    TTestTree Source(nullptr);
    KeepHeightFromFont(Source);
    TVTHeader* From = Source.Header();
    TVirtualTreeColumns* Columns = From->Columns();
    // The empty caption goes first so that its zero count has a known place in the stream, and the
    // second has letters outside ASCII.
    for (const wchar_t* Text : {L"", L"Größe", L"Name"}) Columns->Add()->SetText(Text);
    Columns->Items(0)->SetWidth(70);
    Columns->Items(1)->SetCaptionAlignment(taCenter);
    Columns->Items(1)->SetTag(5'000'000'000);  // only the low 32 bits are kept
    // Moves the last column to the front of the display. The columns are still written by index,
    // so the empty caption stays first in the stream.
    Columns->Items(2)->SetPosition(0);
    Columns->Items(2)->SetOptions(Columns->Items(2)->Options() - coVisible);
    From->SetSortColumn(1);
    From->SetSortDirection(sdDescending);
    From->SetStyle(hsFlatButtons);
    From->SetOptions(From->Options() | hoVisible | hoAutoSpring);
    From->Font()->SetName(L"Liberation Serif");
    From->FixedAreaConstraints()->SetMinHeightPercent(7);
    const std::vector<Byte> Written = Saved(From);
    // Marker, version, count, then the empty caption's zero count.
    ASSERT_GT(Written.size(), 16u);
    // Viewing the bytes as integers works on a little-endian machine, which matches the stream's
    // byte order.
    const int32_t* Head = reinterpret_cast<const int32_t*>(Written.data());
    EXPECT_EQ(Head[0], -1);
    EXPECT_EQ(Head[1], 6);
    EXPECT_EQ(Head[2], 3);
    EXPECT_EQ(Head[3], 0);

    TTestTree Target(nullptr);
    KeepHeightFromFont(Target);
    TBytes Bytes{Written};
    Load(Target.Header(), Bytes);
    EXPECT_TRUE(Target.Header()->Columns()->Equals(Columns) == false) << "the tag lost its high bits";
    // 5,000,000,000 less 4,294,967,296 leaves 705,032,704, which fits a signed 32-bit value and
    // stays positive.
    EXPECT_EQ(Target.Header()->Columns()->Items(1)->Tag(), static_cast<int32_t>(5'000'000'000 & 0xFFFFFFFF));
    // Gives the source the shortened tag as well. With that one expected difference gone, the
    // collections must be equal and both headers must save to identical bytes.
    Columns->Items(1)->SetTag(Target.Header()->Columns()->Items(1)->Tag());
    EXPECT_TRUE(Target.Header()->Columns()->Equals(Columns));
    EXPECT_EQ(Saved(Target.Header()), Saved(From));
}

TEST(VTreeHeaderStream, AnEmptyHeaderWritesCountAndDefaultWidth) {
    TTestTree Tree(nullptr);
    const std::vector<Byte> Written = Saved(Tree.Header());
    const int32_t* Head = reinterpret_cast<const int32_t*>(Written.data());
    // With a count of 0 neither column records nor positions follow, so the default width comes
    // straight after the count.
    EXPECT_EQ(Head[2], 0);
    EXPECT_EQ(Head[3], 50);
    EXPECT_EQ(Head[4], NoColumn);  // the auto-size index follows
}

// A damaged stream raises the stream error and leaves the header as it was.
TEST(VTreeHeaderStream, DamagedStreamsFailAndChangeNothing) {
    // Values, then room enough for what they announce to be read.
    const auto Forged = [](std::initializer_list<int32_t> Values, int32_t Padding = 0) {
        TBytes B;
        for (int32_t Value : Values) B.I32(Value);
        for (int32_t I = 0; I < Padding; ++I) B.I32(0);
        return B;
    };
    const auto WithHeaderStyle = [](int32_t Style) {
        TBytes B = HeaderStream(6);
        // Counted back from the end: 8 version 5 values, 3 version 1 values, pitch and font style,
        // the name with its count (4 + 15), then font height, font colour and the style itself.
        // That is 83 bytes, and it changes whenever HeaderStream does.
        const size_t At = B.Data.size() - 4 * (8 + 3 + 2) - (4 + 15) - 4 * 3;  // the header style
        for (int Shift = 0; Shift < 32; Shift += 8) B.Data[At + Shift / 8] = static_cast<Byte>(Style >> Shift);
        return B;
    };
    // In the style case the two zeros after the count are an empty caption and an empty hint, then
    // width 50 and limits 10 and 100, so the 7 lands on the style. The length 0x40000000 is chosen
    // because twice it no longer fits a signed 32-bit integer.
    std::vector<std::pair<const char*, TBytes>> Cases = {
        {"negative count", Forged({-1, 6, -3})},
        {"huge count", Forged({-1, 6, 0x7FFFFFFF})},
        {"count beyond the stream", Forged({-1, 6, 2, 0, 0})},
        {"negative caption length", Forged({-1, 6, 1, -2}, 40)},
        {"huge caption length", Forged({-1, 6, 1, 0x40000000}, 40)},
        {"column style out of range", Forged({-1, 6, 1, 0, 0, 50, 10, 100, 7}, 40)},
        {"newer version", Forged({-1, 7, 0, 50})},
        {"negative version", Forged({-1, -4, 0, 50})},
        {"header style out of range", WithHeaderStyle(9)},
    };
    TBytes HugeFontName = HeaderStream(0);
    // A version 0 stream ends with the name's count, its 15 bytes, pitch and style. Cutting these
    // off leaves the stream just before the count, where the huge one is put.
    HugeFontName.Data.resize(HugeFontName.Data.size() - 4 * 2 - 15 - 4);
    HugeFontName.I32(0x7FFFFFF0);
    Cases.push_back({"huge font name length", HugeFontName});
    // Every cut of a whole stream.
    const TBytes Whole = HeaderStream(6);
    // Steps of 3 against 4-byte values make the cuts fall at every offset inside a value, not just
    // between values. Length 0 is the empty stream; the whole stream is not among the cuts.
    for (size_t Length = 0; Length < Whole.Data.size(); Length += 3) {
        TBytes Cut;
        Cut.Data.assign(Whole.Data.begin(), Whole.Data.begin() + static_cast<std::ptrdiff_t>(Length));
        Cases.push_back({"cut", Cut});
    }

    TTestTree Tree(nullptr);
    TVTHeader* Header = Tree.Header();
    // A column and a style that differ from a new header's, so a load that cleared or partly
    // replaced them would show in the saved bytes.
    Header->Columns()->Add()->SetText(L"Kept");
    Header->SetStyle(hsFlatButtons);
    const std::vector<Byte> Before = Saved(Header);
    for (const auto& [Name, Bytes] : Cases) {
        SCOPED_TRACE(testing::Message() << Name << ", " << Bytes.Data.size() << " bytes");
        // Built here instead of through Load because the stream's position is checked after the
        // failure: it must be back where reading began.
        TMemoryStream Stream;
        Stream.WriteBuffer(Bytes.Data.data(), static_cast<int64_t>(Bytes.Data.size()));
        Stream.SetPosition(0);
        EXPECT_THROW(Header->LoadFromStream(&Stream), EReadError);
        EXPECT_EQ(Stream.Position(), 0);
        EXPECT_EQ(Saved(Header), Before);
        EXPECT_FALSE(Header->States().Contains(hsLoading));
    }
}

}  // namespace
