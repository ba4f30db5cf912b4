// The style list: the default style sheet in both modes, declarations
// stored by name under their keys, and the box slots handed out.
#include <gtest/gtest.h>

#include <vector>

#include "html/css/StyleList.h"
#include "tests/html/FixedFonts.h"
#include "tests/html/TableFonts.h"

namespace {

// Google Test cases check the style list, the property entries it holds and the stack that hands
// entries to elements. The list tests store declarations by selector and property name, then
// either look entries up by key or turn the whole list into text lines and compare those; this
// class lets them count hover notes and set the sequence number. The stack tests follow an entry
// from NewItem through Add and KeepProperties to Delete, and compare it with a freshly made entry.
// Palette flag and font cache are shared by the whole process, so tests that change the flag
// restore it, and one clears the cache on purpose.
class TRecordingStyleList : public TStyleList {
public:
    int32_t HoverNotes = 0;
    using TStyleList::SeqNo;

protected:
    // Calls with false leave the count alone, so a test sees how many hover rules were reported,
    // not how often the list called.
    void NoteHoverRule(bool Value) override { HoverNotes += Value ? 1 : 0; }
};

// Keeps the kind of a value visible in a dump: text comes out as '12', a double as 12f, another
// number as 12. Two sheets that differ only in whether a size is text or a double therefore give
// different lines.
String QuotedSlotText(const Variant& V) {
    if (VarIsText(V)) return L"'" + V.AsString() + L"'";
    if (V.VarType() == varDouble) return FloatToStr(V.AsDouble()) + L"f";
    return V.AsString();
}

// One line per entry: its key and every slot that differs from a fresh
// instance's, in id order.
std::vector<String> EntryLines(const TStyleList& List) {
    // The baseline for the comparison below and also the bound of its slot loop. An entry that
    // stores nothing yields just its key and a colon, as the expected line "null:" shows.
    const TProperties Fresh;
    std::vector<String> Lines;
    for (int32_t I = 0; I < List.Count(); ++I) {
        String Line = List[I] + L":";
        const TStyleEntry& Entry = *List.Entry(I);
        for (size_t Slot = 0; Slot < Fresh.Props.size(); ++Slot)
            if (const Variant& Value = Entry.Value(static_cast<ThtPropertyIndex>(Slot)); Value != Fresh.Props[Slot])
                Line += String(L" ") + PropertyNames[Slot] + L"=" + QuotedSlotText(Value);
        Lines.push_back(Line);
    }
    return Lines;
}

// Builds the text EntryLines must give after InitializeList, so the numbers follow from its
// arguments: size 12, text colour 1, link colours 2, 3 and 4, and margins 8 above and below and 10
// at the sides.
std::vector<String> DefaultSheet(bool Quirks) {
    // Each shared fragment begins with a space, because it is appended straight after a key's
    // colon or after another slot.
    const String Italic = L" font-style='italic'", Code = L" font-family='Mono' font-size='0.83em'",
                 Input = L" font-size='10pt' font-style='none' font-weight='normal' text-align='left' "
                         L"text-decoration='none' color=1",
                 List = L" margin-top=-12348766 margin-bottom=-12348766 padding-left=40 list-style-type='blank'",
                 Quirky = L" font-size=12f font-style='none' font-weight='normal' color=1";
    // Lines are compared by index, so they must stand in the list's own key order. This first
    // part, up to "sup", is the same in both modes; a new default entry has to be inserted at its
    // sorted place.
    std::vector<String> Lines = {
        L"::hover: color=4",
        L"::link: text-decoration='underline' color=2",
        L"::visited: color=3",
        L"abbr: border-bottom-width='1px' border-bottom-style='dotted'",
        L"acronym: border-bottom-width='1px' border-bottom-style='dotted'",
        L"address:" + Italic,
        L"b: font-weight='bold'",
        L"big: font-size='1.17em'",
        L"blockquote: margin-top=-12348766 margin-bottom=14 margin-left=40",
        L"caption: text-align='center'",
        L"center: text-align='center'",
        L"cite:" + Italic,
        L"code:" + Code,
        L"dd: margin-top=0 margin-bottom=0 margin-left=40",
        L"default: font-family='Serif' font-size=12 font-style='none' font-weight='normal' text-align='left' "
        L"text-decoration='none' letter-spacing=0 color=1 box-sizing=0 margin-top=8 margin-right=10 "
        L"margin-bottom=8 margin-left=10 visibility=2 text-transform=0 word-wrap='normal' font-variant='normal' "
        L"white-space='normal'",
        L"del: text-decoration='line-through'",
        L"dfn:" + Italic,
        L"dir:" + List,
        L"dl: margin-top=0 margin-bottom=0 margin-left=0 list-style-type='none'",
        L"em:" + Italic,
        L"h1: font-size='2em' font-weight='bolder' margin-top='0.67em' margin-bottom='0.67em'",
        L"h2: font-size='1.5em' font-weight='bolder' margin-top='0.75em' margin-bottom='0.75em'",
        L"h3: font-size='1.17em' font-weight='bolder' margin-top='0.83em' margin-bottom='0.83em'",
        L"h4: font-size='1em' font-weight='bolder' margin-top='1.12em' margin-bottom='1.12em'",
        L"h5: font-size='0.83em' font-weight='bolder' margin-top='1.5em' margin-bottom='1.5em'",
        L"h6: font-size='0.75em' font-weight='bolder' margin-top='1.67em' margin-bottom='1.67em'",
        L"hr: margin-top=10 margin-right=0 margin-bottom=10 margin-left=0",
        L"i:" + Italic,
        L"input: font-family='Arial Unicode MS, Arial'" + Input,
        L"ins: text-decoration='underline'",
        L"kbd:" + Code,
        L"mark: font-style='none' color=0 background-color=65535",
        L"menu:" + List,
        L"null:",
        L"ol:" + List,
        L"p: margin-top=-12348766 margin-bottom=-12348766",
        L"p 11pre: margin-top=0",
        L"pre: font-family='Mono' font-size=10f font-style='none' font-weight='normal' text-decoration='none' "
        L"white-space='pre'",
        L"s: text-decoration='line-through'",
        L"samp:" + Code,
        L"select: font-family='Arial Unicode MS, Arial'" + Input,
        L"small: font-size='0.83em'",
        L"strike: text-decoration='line-through'",
        L"strong: font-weight='bold'",
        L"sub: font-size='0.83em' vertical-align='sub'",
        L"sup: font-size='0.83em' vertical-align='super'",
    };
    // Quirks mode adds a td entry, so its sheet is one line longer than the standards one. Its
    // table, td and th entries also restart the font, with the size as a double (12f), where the
    // default entry holds a plain 12.
    if (Quirks) {
        Lines.push_back(L"table:" + Quirky);
        Lines.push_back(L"td:" + Quirky);
        Lines.push_back(L"textarea: font-family='Mono'" + Input);
        Lines.push_back(L"th: font-size=12f font-style='none' font-weight='bold' color=1");
    } else {
        Lines.push_back(L"table: text-align='none'");
        Lines.push_back(L"textarea: font-family='Mono'" + Input);
        Lines.push_back(L"th: font-weight='bold'");
    }
    // These come after the mode's own lines because t-h sorts before t-t. Their texts are plain
    // literals here; the shared fragments are added below.
    for (const wchar_t* Line : {L"tt:", L"u: text-decoration='underline'", L"ul:", L"var:"}) Lines.push_back(Line);
    // Counted from the end, since the length depends on the mode: of the last four lines, size - 4
    // is tt, size - 2 is ul and size - 1 is var. The u line at size - 3 is already complete.
    // Adding a line to the loop above shifts these indices.
    Lines[Lines.size() - 4] += Code;
    Lines[Lines.size() - 2] += List;
    Lines[Lines.size() - 1] += Italic;
    return Lines;
}

// The four colours are 1 to 4 so that a mix-up between them shows in the dump. A test that wants
// quirks mode sets it before calling this, because the sheet built here depends on the mode.
void InitializeList(TStyleList& List) {
    List.SetPixelsPerInch(96);
    List.Initialize(L"Serif", L"Mono", 12, 1, 2, 3, 4, true, 1250, 1, 8, 10);
}

TEST(CssStyleList, DefaultStyleSheetInBothModes) {
    for (const bool Quirks : {false, true}) {
        TRecordingStyleList List;
        List.SetUseQuirksMode(Quirks);
        // An entry stored beforehand must not survive: the expected sheet has no line for "old",
        // so the comparison fails unless Initialize starts from an empty list.
        List.AddModifyProp(L"old", L"color", L"red", false);
        InitializeList(List);
        const std::vector<String> Expected = DefaultSheet(Quirks), Actual = EntryLines(List);
        // Runs to the longer of the two lists and puts an empty string in place of a missing line,
        // so an extra or absent entry is reported with its index instead of being read out of
        // bounds.
        for (size_t I = 0; I < std::max(Expected.size(), Actual.size()); ++I)
            EXPECT_EQ(I < Actual.size() ? Actual[I] : String(), I < Expected.size() ? Expected[I] : String())
                << "quirks " << Quirks << ", entry " << I;
        ASSERT_NE(List.DefProp(), nullptr);
        EXPECT_EQ(List.DefProp()->PropTag, L"default");
        EXPECT_EQ(List.DefProp()->DefPointSize(), 12);
        EXPECT_EQ(List.DefProp()->UseQuirksMode(), Quirks);
        EXPECT_EQ(List.DefProp()->PixelsPerInch(), 96);
        EXPECT_EQ(List.DefProp()->DefFontname, L"Serif");
        EXPECT_EQ(List.DefProp()->CodePage(), 1250);
        EXPECT_EQ(List.DefProp()->CharSet(), 1);
        // The sheet's own ::hover entry holds a link colour and is not reported as a hover rule.
        EXPECT_EQ(List.HoverNotes, 0);
    }
}

TEST(CssStyleList, LinkColoursCarryThePaletteFlag) {
    // The flag is process-wide. It is put back right after Initialize, ahead of the ASSERT lines,
    // because a failing ASSERT returns at once and would otherwise leave the changed flag to later
    // tests.
    const int32_t Saved = PaletteRelativeFlag();
    SetPaletteRelativeFlag(0x02000000);
    TRecordingStyleList List;
    List.Initialize(L"Serif", L"Mono", 12, 1, 2, 3, 4, false, 1252, 0, 8, 10);
    SetPaletteRelativeFlag(Saved);
    int32_t Index;
    const std::pair<const wchar_t*, int32_t> Links[] = {{L"::link", 2}, {L"::visited", 3}, {L"::hover", 4}};
    for (const auto& [Key, Colour] : Links) {
        ASSERT_TRUE(List.Find(Key, Index));
        // The flag is combined with the colour while the sheet is built, so it is still there
        // after the restore: link colour 2 is stored as 0x02000002.
        EXPECT_EQ(List.Entry(Index)->Value(Color).AsInt64(), 0x02000000 | Colour) << Key;
    }
    ASSERT_TRUE(List.Find(L"::link", Index));
    // With link underlining off the slot gets an explicit 'none' rather than staying unset.
    EXPECT_EQ(List.Entry(Index)->Value(TextDecoration).AsString(), L"none");
}

TEST(CssStyleList, DeclarationsStoredByName) {
    // Red sits in the lowest byte of a TColor and blue in the third, so CSS blue, #0000ff, is
    // 0xFF0000 here.
    const TColor Red = 0x0000FF, Blue = 0xFF0000, Green = 0x008000;
    struct TDeclaration {
        const wchar_t *Selector, *Prop, *Value;
        bool Important;
    };
    struct TCheck {
        const wchar_t* Key;
        ThtPropertyIndex Slot;
        Variant Value;  // empty: nothing stored
        // Importance is kept per slot, not per entry: in the ".k" case margin-right is important
        // while margin-left in the same entry is not.
        bool Important;
    };
    // A colour passes down the chain of link states without touching the state it was given for:
    // for ":link", the key ":link" gets its own entry, "::link" keeps 2, and "::visited" and
    // "::hover" take the new colour. A colour for plain "a" changes "::link" alone.
    const struct {
        const char* Name;
        bool Quirks;
        std::vector<TDeclaration> Declarations;
        std::vector<TCheck> Checks;
        // Counts keys the default sheet does not already have. In the case with three unusable
        // colours it is 2, since ":link" and ".v" are new but "p" is in the sheet; an entry is
        // made there even though no colour is stored.
        int32_t NewEntries;
        // In the hover case just one of three declarations counts: "colr" is no known property,
        // and the shorthand "margin" stores nothing, so "p:hover" gets neither a note nor an
        // entry.
        int32_t HoverNotes;
    } Cases[] = {
        {"a colour for a is a link colour",
         false,
         {{L"a", L"color", L"red", false}},
         {{L"a", Color, Red, false}, {L"::link", Color, Red, false}, {L"::visited", Color, 3, false},
          {L"::hover", Color, 4, false}},
         1, 0},
        {"a colour for :link recolours the visited and hovered links",
         false,
         {{L":link", L"color", L"blue", false}},
         {{L":link", Color, Blue, false}, {L"::link", Color, 2, false}, {L"::visited", Color, Blue, false},
          {L"::hover", Color, Blue, false}},
         1, 0},
        {"a colour for :visited recolours the hovered link",
         false,
         {{L":visited", L"color", L"green", false}},
         {{L"::visited", Color, 3, false}, {L"::hover", Color, Green, false}},
         1, 0},
        {"a colour that is not one recolours and stores nothing",
         false,
         {{L":link", L"color", L"nocolour", false}, {L"p", L"color", L"inherit", true},
          {L".v", L"color", L"var(--x)", false}},
         {{L":link", Color, Variant(), false}, {L"::visited", Color, 3, false}, {L"::hover", Color, 4, false},
          {L"p", Color, Variant(), true}, {L".v", Color, Variant(), false}},
         2, 0},
        {"a second declaration changes the same entry",
         false,
         {{L".k", L"Margin-Left", L"1px", false}, {L".K", L"margin-right", L"2px", true}},
         {{L".k", MarginLeft, L"1px", false}, {L".k", MarginRight, L"2px", true}},
         1, 0},
        {"a hover rule is noted once it stores a declaration",
         false,
         {{L"p:hover", L"colr", L"red", false}, {L"p:hover", L"margin", L"1px", false},
          {L"a:hover", L"color", L"red", false}},
         {{L"a:hover", Color, Red, false}},
         1, 1},
        {"an unknown visibility is only marked important",
         false,
         {{L"div", L"visibility", L"collapse", true}, {L"span", L"visibility", L"hidden", false}},
         {{L"div", Visibility, Variant(), true}, {L"span", Visibility, VarAsType(Variant(1), varByte), false}},
         2, 0},
        {"a body colour in quirks mode colours the tables",
         true,
         {{L"body", L"color", L"red", false}},
         {{L"body", Color, Red, false}, {L"table", Color, Red, false}, {L"td", Color, Red, false},
          {L"th", Color, Red, false}, {L"table", FontSize, Variant(), false}},  // the body's, not given
         1, 0},
        {"a body colour in standards mode leaves the tables alone",
         false,
         {{L"body", L"color", L"red", false}},
         {{L"body", Color, Red, false}, {L"table", Color, Variant(), false}, {L"th", Color, Variant(), false}},
         1, 0},
        {"values as each property keeps them",
         false,
         {{L"q", L"background-color", L"nonsense", false}, {L"q", L"border-top-color", L"CurrentColor", false},
          {L"q", L"border-left-color", L"#00ff00", false}, {L"q", L"border-right-color", L"x", false},
          {L"q", L"text-transform", L"uppercase", false}, {L"q", L"word-wrap", L"anywhere", false},
          {L"q", L"white-space", L"bogus", false}, {L"r", L"white-space", L"pre-wrap", false},
          {L"q", L"font-variant", L"all-caps", false}, {L"r", L"font-variant", L"small-caps", false},
          {L"q", L"width", L"50%", false}},
         {{L"q", BackgroundColor, 0x1FFFFFFF, false}, {L"q", BorderTopColor, L"currentColor", false},
          {L"q", BorderLeftColor, 0x00FF00, false}, {L"q", BorderRightColor, UnsetSentinel, false},
          {L"q", TextTransform, VarAsType(Variant(1), varByte), false}, {L"q", WordWrap, L"normal", false},
          {L"q", piWhiteSpace, Variant(), false}, {L"r", piWhiteSpace, L"pre-wrap", false},
          {L"q", FontVariant, Variant(), false}, {L"r", FontVariant, L"small-caps", false},
          {L"q", piWidth, L"50%", false}},
         2, 0},
    };
    // Inside an update (as while a sheet is read) the new entries join the
    // list at its end, and must end up the same.
    for (const auto& C : Cases) {
        // Indexed by the bool InUpdate: element 0 is the dump from adding directly, element 1 the
        // one from adding inside an update.
        std::vector<String> Dumps[2];
        for (const bool InUpdate : {false, true}) {
            // A new list for each run, so that no declaration of another case or of the other run
            // can affect the counts.
            TRecordingStyleList List;
            List.SetUseQuirksMode(C.Quirks);
            InitializeList(List);
            // Taken after the default sheet is in place, so the differences below count what the
            // declarations added and nothing else.
            const int32_t Entries = List.Count();
            if (InUpdate) List.BeginUpdate();
            for (const TDeclaration& D : C.Declarations) List.AddModifyProp(D.Selector, D.Prop, D.Value, D.Important);
            if (InUpdate) {
                // While an update is open, new entries are not part of the count. They join at
                // EndUpdate, so the key look-ups further down must come after it.
                EXPECT_EQ(List.Count(), Entries) << C.Name;
                List.EndUpdate();
            }
            EXPECT_EQ(List.Count() - Entries, C.NewEntries) << C.Name << InUpdate;
            EXPECT_EQ(List.HoverNotes, C.HoverNotes) << C.Name << InUpdate;
            for (const TCheck& Check : C.Checks) {
                int32_t Index;
                // Stops the whole test if the key is absent, because Index has no usable value
                // then and would be passed to Entry below.
                ASSERT_TRUE(List.Find(Check.Key, Index)) << C.Name << InUpdate;
                const TStyleEntry& Entry = *List.Entry(Index);
                EXPECT_EQ(Entry.Value(Check.Slot), Check.Value)
                    << C.Name << InUpdate << ": " << PropertyNames[Check.Slot];
                EXPECT_EQ(Entry.Important(Check.Slot), Check.Important)
                    << C.Name << InUpdate << ": " << PropertyNames[Check.Slot];
            }
            Dumps[InUpdate] = EntryLines(List);
        }
        // Compares whole dumps, which also covers the order of the entries and the slots that the
        // checks of the case do not name.
        EXPECT_EQ(Dumps[true], Dumps[false]) << C.Name;
    }
}

TEST(CssStyleList, KeyPlacesFindTheRulesOfAKeyInAnyCase) {
    TRecordingStyleList List;
    // The second "p" goes into the entry of the first, so the loop makes four entries from five
    // keys. The two "em" keys are added apart from each other, with "emx" and "p" between them.
    for (const wchar_t* Key : {L"p", L"em N00010b ", L"emx N00011b ", L"p", L"em N00012i "})
        List.AddModifyProp(Key, L"color", L"red", false);
    // A key's second entry is added as a duplicate: AddModifyProp stores into the first.
    List.AddDuplicate(L"p", *List.Entry(0));
    // Reads the key at the moment of the call, so a check names the entry now at that place;
    // indices can shift as entries are inserted.
    const auto KeyAt = [&](int32_t Index) { return List.Key(Index); };

    const TStyleList::TKeyPlaces* P = List.KeyPlaces(L"P");
    ASSERT_NE(P, nullptr);
    // First and Last are both inclusive, so a difference of 1 means the two "p" entries, found
    // here through the key "P".
    EXPECT_EQ(P->Last - P->First, 1);
    EXPECT_EQ(KeyAt(P->First), L"p");
    EXPECT_EQ(KeyAt(P->Last), L"p");
    // Here -1 stands for "no such entry": "p" has no key with a descendant part.
    EXPECT_EQ(P->Descendants, -1);

    // The descendant keys of a subject, from the first; a longer subject is another's.
    const TStyleList::TKeyPlaces* Em = List.KeyPlaces(L"EM");
    ASSERT_NE(Em, nullptr);
    // A subject known only from descendant keys still gets a result, with First at -1. Callers
    // have to check First before using it as an index, even when the pointer is not null.
    EXPECT_EQ(Em->First, -1);
    EXPECT_EQ(KeyAt(Em->Descendants), L"em N00010b ");
    const TStyleList::TKeyPlaces* Emx = List.KeyPlaces(L"emx");
    ASSERT_NE(Emx, nullptr);
    EXPECT_EQ(KeyAt(Emx->Descendants), L"emx N00011b ");
    // Null means the subject has neither kind of entry. Being the beginning of "em" and "emx" is
    // not enough.
    EXPECT_EQ(List.KeyPlaces(L"e"), nullptr);

    // Entries only of one spelling run from the first.
    List.AddDuplicate(L"P", *List.Entry(0));
    // Looked up again, since the added entry changes the places found before.
    P = List.KeyPlaces(L"p");
    ASSERT_NE(P, nullptr);
    // Which spelling comes first is left open; the test asks only that the run does not mix "p"
    // and "P".
    for (int32_t I = P->First; I <= P->Last; ++I) EXPECT_EQ(KeyAt(I), KeyAt(P->First));
    EXPECT_LT(P->Last - P->First, 2);  // not all three

    // A key stored after a look-up is found.
    EXPECT_EQ(List.KeyPlaces(L"h1"), nullptr);
    List.AddModifyProp(L"h1", L"color", L"red", false);
    ASSERT_NE(List.KeyPlaces(L"h1"), nullptr);
    EXPECT_EQ(KeyAt(List.KeyPlaces(L"h1")->First), L"h1");
}

// What Initialize is given, and what the list's own state adds.
struct TSheetInputs {
    String FontName = L"Serif", PreFontName = L"Mono";
    int32_t PointSize = 12;
    // In the order Initialize takes them: text, link, visited, hovered link.
    TColor Colors[4] = {1, 2, 3, 4};
    bool LinkUnderline = true;
    int32_t CodePage = 1250, MarginHeight = 8, MarginWidth = 10;
    bool Quirks = false;
    // Not an argument of Initialize: SheetFrom sets it as the process-wide flag around the call,
    // while Quirks is set on the list itself.
    int32_t Palette = 0;
};

// The entries and the default properties of a list initialized from In.
std::vector<String> SheetFrom(const TSheetInputs& In) {
    const int32_t Saved = PaletteRelativeFlag();
    SetPaletteRelativeFlag(In.Palette);
    TRecordingStyleList List;
    List.SetUseQuirksMode(In.Quirks);
    List.SetPixelsPerInch(96);
    List.Initialize(In.FontName, In.PreFontName, In.PointSize, In.Colors[0], In.Colors[1], In.Colors[2],
                    In.Colors[3], In.LinkUnderline, In.CodePage, 1, In.MarginHeight, In.MarginWidth);
    SetPaletteRelativeFlag(Saved);
    std::vector<String> Lines = EntryLines(List);
    const TProperties& Def = *List.DefProp();
    // EntryLines shows slots alone. The code page is not a slot, so without this line the variant
    // with code page 1251 would have nothing to tell it from the base.
    Lines.push_back(Def.DefFontname + L" " + IntToStr(Def.CodePage()) + L" " + FloatToStr(Def.DefPointSize()));
    return Lines;
}

TEST(CssStyleList, TheDefaultSheetIsCopiedOnlyFromOneBuiltFromTheSameInputs) {
    const TSheetInputs Base;
    // Variants 0 to 11 each change one input of the base, and a thirteenth changes the palette
    // flag. An input added to TSheetInputs needs a variant of its own, or a copy made despite a
    // difference in it goes unnoticed.
    std::vector<TSheetInputs> Variants(12, Base);
    Variants[0].FontName = L"Sans";
    Variants[1].PreFontName = L"Courier";
    Variants[2].PointSize = 14;
    // Fills variants 3 to 6, one for each colour; 9 is none of the base's colours.
    for (size_t I = 0; I < 4; ++I) Variants[3 + I].Colors[I] = 9;
    Variants[7].LinkUnderline = false;
    Variants[8].CodePage = 1251;
    Variants[9].MarginHeight = 0;
    Variants[10].MarginWidth = 0;
    Variants[11].Quirks = true;
    Variants.push_back(Base);
    Variants.back().Palette = 0x02000000;
    // Differs from the base in each field. The values go by position, so they must follow the
    // order of the members in TSheetInputs.
    TSheetInputs Unlike{L"Other", L"Other", 20, {5, 6, 7, 8}, false, 1252, 1, 2, true, 0x02000000};
    for (size_t I = 0; I < Variants.size(); ++I) {
        // Building this sheet first means that the variant does not directly follow a sheet built
        // from its own inputs, so its first result cannot simply repeat one.
        SheetFrom(Unlike);
        const std::vector<String> Built = SheetFrom(Variants[I]);
        const std::vector<String> BaseSheet = SheetFrom(Base);
        // If the comparison of inputs missed the changed one, the base would be given the
        // variant's sheet and the two would be equal here.
        EXPECT_NE(Built, BaseSheet) << "variant " << I;
        EXPECT_EQ(SheetFrom(Variants[I]), Built) << "variant " << I << " after the base";
        // Same inputs twice in a row, the case where a copy is expected; it must match the sheet
        // that was built. The line before asks for the variant just after the base, where a copy
        // would be wrong.
        EXPECT_EQ(SheetFrom(Variants[I]), Built) << "variant " << I << " copied";
        EXPECT_EQ(SheetFrom(Base), BaseSheet) << "the base after variant " << I;
    }
}

TEST(CssStyleList, SequenceNumbersStartAgainAfterClear) {
    TRecordingStyleList List;
    // Numbers start at 10 and are padded with zeros to five digits.
    EXPECT_EQ(List.GetSeqNo(), L"00010");
    EXPECT_EQ(List.GetSeqNo(), L"00011");
    InitializeList(List);
    // Initialize also starts the numbering again, after two numbers had been taken.
    EXPECT_EQ(List.GetSeqNo(), L"00010");
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
    // After Clear there is no default entry until the list is initialized again, so DefProp has to
    // be checked for null.
    EXPECT_EQ(List.DefProp(), nullptr);
    EXPECT_EQ(List.GetSeqNo(), L"00010");
    List.SeqNo = 99999;
    EXPECT_EQ(List.GetSeqNo(), L"99999");
    // Five digits is a minimum width, not a limit: the number after 99999 has six.
    EXPECT_EQ(List.GetSeqNo(), L"100000");
}

TEST(CssStyleList, PropertiesByNameAndTheirBoxSlots) {
    TProperties Prop(false, 96);
    Prop.AddPropertyByName(L"COLOR", L"red", false);
    Prop.AddPropertyByName(L"border", L"1px solid", true);  // a shorthand stores nothing
    Prop.AddPropertyByName(L"border-top-color", L"blue", false);
    // Kept as a keyword and replaced only when the box slots are read, so it follows the element's
    // colour, red here.
    Prop.AddPropertyByName(L"border-right-color", L"currentcolor", false);
    Prop.AddPropertyByName(L"border-top-style", L"dashed", false);
    // No known border style, so the box slot reads bssNone below.
    Prop.AddPropertyByName(L"border-left-style", L"wavy", false);
    // Set directly as an integer, past the parser, to check that a style stored this way comes out
    // of the array like the parsed ones.
    Prop.Props[BorderBottomStyle] = int32_t{bssDouble};
    Prop.AddPropertyByName(L"padding-left", L"3px", false);
    Prop.AddPropertyByName(L"width", L"50%", false);
    Prop.AddPropertyByName(L"background-color", L"blue", false);
    EXPECT_FALSE(Prop.Important[Color]);
    ThtVMarginArray VM;
    Prop.GetVMarginArray(VM);
    EXPECT_EQ(VM[BorderTopColor], Variant(0xFF0000));
    EXPECT_EQ(VM[BorderRightColor], Variant(0x0000FF));  // the element's colour
    EXPECT_EQ(VM[BorderBottomColor], Variant(0x0000FF));  // unset: the default colour
    EXPECT_EQ(VM[BorderTopStyle], VarAsType(Variant(int32_t{bssDashed}), varByte));
    EXPECT_EQ(VM[BorderBottomStyle], VarAsType(Variant(int32_t{bssDouble}), varByte));
    EXPECT_EQ(VM[BorderLeftStyle], VarAsType(Variant(int32_t{bssNone}), varByte));
    EXPECT_EQ(VM[PaddingLeft], Variant(L"3px"));
    EXPECT_EQ(VM[PaddingTop], Variant(UnsetSentinel));
    // The slots around the borders' come as they are, first to last.
    EXPECT_EQ(VM[BackgroundColor], Variant(0xFF0000));
    EXPECT_EQ(VM[piWidth], Variant(L"50%"));
    EXPECT_EQ(VM[BorderSpacingVert], Variant(UnsetSentinel));
    // The given colour replaces just the unset border colours: bottom turns from the element's red
    // to 0x00FF00, while right, set to currentcolor, and top, set to blue, stay as they were.
    Prop.GetVMarginArrayDefBorder(VM, 0x00FF00);
    EXPECT_EQ(VM[BorderBottomColor], Variant(0x00FF00));
    EXPECT_EQ(VM[BorderRightColor], Variant(0x0000FF));  // still the element's colour
    EXPECT_EQ(VM[BorderTopColor], Variant(0xFF0000));
}

TEST(CssStyleList, TheStackAnswersItsTop) {
    TPropStack Stack;
    // An empty stack has no top to return, so Last throws instead of giving null.
    EXPECT_THROW(Stack.Last(), EListError);
    Stack.Add(std::make_unique<TProperties>());
    auto Top = std::make_unique<TProperties>(&Stack, false, 96);
    // Taken before the move below, which hands the entry to the stack and leaves Top empty.
    TProperties* TopItem = Top.get();
    Stack.Add(std::move(Top));
    EXPECT_EQ(Stack.Last(), TopItem);
    EXPECT_EQ(Stack.Last()->PropStack, &Stack);
}

// Every value of Prop made other than a new entry's.
void FillAsAnElement(TProperties& Prop, const wchar_t* Tag, TProperties& Style) {
    // ExpectNew can notice a leftover only in a field that was changed here. A field added to
    // TProperties should be set here and compared there, or a reused entry could carry it over
    // unseen.
    Prop.PropTag = Tag;
    Prop.PropSym = ASy;
    Prop.PropClass = L"a class";
    Prop.PropID = L"an id";
    Prop.PropPseudo = L"link";
    Prop.PropTitle = L"a title";
    // Points at an object of the calling test, which the entry does not own.
    Prop.PropStyle = &Style;
    Prop.DefFontname = L"Courier New";
    Prop.FontBG = 0x123456;
    Prop.InLink = true;
    Prop.FIArray = std::make_unique<TFontInfoArray>();
    Prop.Assign(L"2px", MarginTop);
    Prop.Props[FontFamily] = L"Arial";
    Prop.Props[FontSize] = 30.0;
    Prop.Important[Color] = true;
    Prop.SetDefPointSize(15);
    Prop.SetPixelsPerInch(72);
    Prop.SetCodePage(1251);
    // Called for its effect: the entry now holds a font made from the values above, which a
    // renewed entry must not bring along.
    Prop.Font();
}

// Prop holds what a new entry made with the same arguments holds.
void ExpectNew(const TProperties& Prop, const TProperties& New, const char* Label) {
    EXPECT_EQ(Prop.PropStack, New.PropStack) << Label;
    EXPECT_EQ(Prop.PropTag, New.PropTag) << Label;
    EXPECT_EQ(Prop.PropSym, New.PropSym) << Label;
    EXPECT_EQ(Prop.PropClass, New.PropClass) << Label;
    EXPECT_EQ(Prop.PropID, New.PropID) << Label;
    EXPECT_EQ(Prop.PropPseudo, New.PropPseudo) << Label;
    EXPECT_EQ(Prop.PropTitle, New.PropTitle) << Label;
    EXPECT_EQ(Prop.PropStyle, New.PropStyle) << Label;
    EXPECT_EQ(Prop.DefFontname, New.DefFontname) << Label;
    EXPECT_EQ(Prop.FontBG, New.FontBG) << Label;
    EXPECT_EQ(Prop.InLink, New.InLink) << Label;
    EXPECT_EQ(static_cast<bool>(Prop.FIArray), static_cast<bool>(New.FIArray)) << Label;
    // An EXPECT that fails does not return, so both arrays are checked again before they are read.
    if (Prop.FIArray && New.FIArray)
        for (size_t I = 0; I < New.FIArray->Ar.size(); ++I) {
            const ThtFontInfo &Got = Prop.FIArray->Ar[I], &Want = New.FIArray->Ar[I];
            EXPECT_EQ(Got.iName, Want.iName) << Label << ", link font " << I;
            EXPECT_EQ(Got.iSize, Want.iSize) << Label << ", link font " << I;
            EXPECT_EQ(Got.iColor, Want.iColor) << Label << ", link font " << I;
            EXPECT_EQ(Got.iCharSet, Want.iCharSet) << Label << ", link font " << I;
        }
    EXPECT_EQ(Prop.Props, New.Props) << Label;
    EXPECT_EQ(Prop.Originals, New.Originals) << Label;
    EXPECT_EQ(Prop.Important, New.Important) << Label;
    EXPECT_EQ(Prop.DefPointSize(), New.DefPointSize()) << Label;
    EXPECT_EQ(Prop.PixelsPerInch(), New.PixelsPerInch()) << Label;
    EXPECT_EQ(Prop.UseQuirksMode(), New.UseQuirksMode()) << Label;
    EXPECT_EQ(Prop.CharSet(), New.CharSet()) << Label;
    EXPECT_EQ(Prop.CodePage(), New.CodePage()) << Label;
    // Asked of copies, which take the font along: Prop makes none itself.
    EXPECT_EQ(TProperties(Prop).Font(), TProperties(New).Font()) << Label;
    // New has to be constructed after Prop, since IDs grow with each entry made. A reference built
    // earlier fails here even if all its values agree.
    EXPECT_LT(Prop.ID, New.ID) << Label;         // the one made just after it
    EXPECT_GT(Prop.ID, 0) << Label;
}

}  // namespace

// Delete may leave an entry for NewItem to hand out again. The test follows one entry that a node
// still shares, which must stay untouched, and one that nobody shares, which must return at the
// same address.
TEST(CssStyleList, ADeletedEntryIsUsedAgainOnlyWhenNoNodeSharesIt) {
    TTableFonts Platform;
    TPropStack Stack;
    // The bottom entry at index 0 is the parent of the others. Pushed entries land at index 1,
    // which is why the test deletes 1.
    Stack.Add(std::make_unique<TProperties>());
    TProperties Style;
    int32_t LastID = 0;
    const auto Push = [&](const wchar_t* Tag, const char* Label) {
        std::shared_ptr<TProperties> Entry = Stack.NewItem(true, 120, Tag, *Stack.Last());
        // Compared before FillAsAnElement changes the entry. The reference is a temporary made in
        // this call, so its ID is the later one, as ExpectNew needs.
        ExpectNew(*Entry, TProperties(&Stack, true, 120, Tag, *Stack.Last()), Label);
        // A reused entry also gets a new, higher ID, so an ID does not stand for an address.
        EXPECT_GT(Entry->ID, LastID) << Label;
        LastID = Entry->ID;
        FillAsAnElement(*Entry, Tag, Style);
        TProperties* Pushed = Entry.get();
        Stack.Add(std::move(Entry));
        return Pushed;
    };

    Push(L"b", "the first entry");
    // This second owner keeps the entry alive through the Delete below and bars it from reuse.
    const std::shared_ptr<const TProperties> Kept = KeepProperties(*Stack.Last());
    Stack.Delete(1);
    const TProperties* Second = Push(L"i", "an entry while a node keeps the one deleted");
    EXPECT_NE(Second, Kept.get());
    EXPECT_EQ(Kept->PropTag, L"b");
    EXPECT_EQ(Kept->Props[FontSize], Variant(30.0));
    Stack.Delete(1);
    // The entry no one shares comes back, as new.
    EXPECT_EQ(Push(L"u", "a deleted entry used again"), Second);
    EXPECT_EQ(Kept->PropTag, L"b");
}

// An entry alike to the one a node keeps takes that one's font instead of
// looking one up; an entry that differs finds its own.
TEST(CssStyleList, AnEntryAlikeToTheOneANodeKeepsTakesItsFont) {
    TTableFonts Platform;
    TPropStack Stack;
    Stack.Add(std::make_unique<TProperties>());
    const auto Push = [&](double Size) {
        std::shared_ptr<TProperties> Entry = Stack.NewItem(false, 96, L"td", *Stack.Last());
        Entry->Props[FontSize] = Size;
        Stack.Add(std::move(Entry));
        return Stack.Last();
    };
    const ThtFont* Font = Push(12.0)->Font();
    const std::shared_ptr<const TProperties> Kept = KeepProperties(*Stack.Last());
    Stack.Delete(1);
    // Makes the pointer comparison below conclusive: a look-up could no longer return the earlier
    // font, so getting the same pointer means it was taken from the kept entry.
    FontCacheInstance().Clear();  // a look-up from now on makes a new font
    const TProperties* Alike = Push(12.0);
    // Keeping an entry with equal values gives back the one kept before instead of a second.
    EXPECT_EQ(KeepProperties(*Alike), Kept);
    EXPECT_EQ(Alike->Font(), Font);
    Stack.Delete(1);
    const TProperties* Larger = Push(14.0);
    EXPECT_NE(KeepProperties(*Larger), Kept);
    EXPECT_NE(Larger->Font(), Font);
    EXPECT_NE(Larger->Font()->Height(), Font->Height());
}

// Each element's nodes share the entry kept last for that element, until
// the stack is cleared for another page.
TEST(CssStyleList, NodesShareTheEntryKeptLastForTheirElementUntilTheStackIsCleared) {
    TPropStack Stack;
    const auto KeepNew = [&](TElemSymb Sym) {
        // Clear removes the bottom entry too, so the first call after it has to put one back
        // before Last can be used.
        if (Stack.Count() == 0) Stack.Add(std::make_unique<TProperties>());
        std::shared_ptr<TProperties> Entry = Stack.NewItem(false, 96, L"e", *Stack.Last());
        // Both elements use the tag "e", so the symbol is what tells them apart when an entry is
        // kept.
        Entry->PropSym = Sym;
        Stack.Add(std::move(Entry));
        std::shared_ptr<const TProperties> Kept = KeepProperties(*Stack.Last());
        Stack.Delete(1);
        return Kept;
    };
    // Div is kept after P, so the check on P below shows that the last entry is remembered for
    // each element, not just one for the whole stack.
    const auto P = KeepNew(PSy), Div = KeepNew(DivSy);
    EXPECT_NE(P, Div);
    EXPECT_EQ(KeepNew(PSy), P);
    EXPECT_EQ(KeepNew(DivSy), Div);
    Stack.Clear();
    // P still owns the old entry, so its address cannot have been given to the new one; different
    // pointers really mean different entries.
    EXPECT_NE(KeepNew(PSy), P) << "kept before Clear";
}

TEST(CssStyleList, EntriesNodesKeepOutliveTheirStack) {
    // Enough entries to fill several of the stack's slabs, made new and
    // copied for a change while a node shares them.
    constexpr int Entries = 300;
    // Declared outside the block so that the entries outlive the stack, which is destroyed at its
    // end.
    std::vector<std::shared_ptr<const TProperties>> Kept;
    {
        TPropStack Stack;
        Stack.Add(std::make_unique<TProperties>());
        for (int I = 0; I < Entries; ++I) {
            // A different tag each time keeps an entry from being replaced by an equal one kept
            // earlier.
            const String Tag = L"e" + std::to_wstring(I);
            std::shared_ptr<TProperties> Entry = Stack.NewItem(false, 96, Tag, *Stack.Last());
            Entry->PropTag = Tag;
            Stack.Add(std::move(Entry));
            Kept.push_back(KeepProperties(*Stack.Last()));
            // The node just above shares the entry, so LastToChange has to give a copy to write
            // to; otherwise the new size would show in the node's entry as well.
            Stack.LastToChange()->Props[FontSize] = I + 0.5;
            Kept.push_back(KeepProperties(*Stack.Last()));
            Stack.Delete(1);
        }
    }
    for (int I = 0; I < Entries; ++I) {
        const TProperties &Made = *Kept[2 * I], &Changed = *Kept[2 * I + 1];
        EXPECT_EQ(Made.PropTag, L"e" + std::to_wstring(I));
        EXPECT_EQ(Changed.PropTag, Made.PropTag);
        EXPECT_NE(Made.Props[FontSize], Variant(I + 0.5));
        EXPECT_EQ(Changed.Props[FontSize], Variant(I + 0.5));
    }
    // Released in another order than made, each slab goes with its last entry.
    for (int I = 0; I < Entries; I += 2) Kept[I].reset();
    // Odd places hold the changed entries, and the integer division finds their pass: place 5
    // gives 5 / 2 = 2, so its size is 2.5.
    for (int I = 1; I < Entries; I += 2) EXPECT_EQ(Kept[I]->Props[FontSize], Variant(I / 2 + 0.5));
}

namespace {

// A parent named Tag whose slots all hold values, texts and numbers in
// turn, every third one given for the parent itself.
std::shared_ptr<TProperties> FilledParent(const wchar_t* Tag, bool InLink) {
    auto Parent = std::make_shared<TProperties>(false, 96);
    Parent->PropTag = Tag;
    for (size_t I = 0; I < Parent->Props.size(); ++I) {
        // Even slots hold ten times their index and odd ones a text: slot 4 is 40, slot 3 is "text
        // 3". No two slots are alike, so a value inherited from the wrong slot shows.
        Parent->Props[I] = I % 2 ? Variant(L"text " + std::to_wstring(I)) : Variant(static_cast<int32_t>(I) * 10);
        // Steps of three against the steps of two above give each combination: slot 0 is a given
        // number, 3 a given text, 1 a text not given and 2 a number not given.
        Parent->Originals[I] = I % 3 == 0;
    }
    Parent->PropTitle = L"the parent's title";
    Parent->DefFontname = L"Georgia";
    Parent->FontBG = 0x00AA00;
    Parent->SetDefPointSize(11);
    Parent->SetCodePage(1250);
    Parent->InLink = InLink;
    if (InLink) {
        // Link fonts exist only for a parent inside a link, each with its own name, size and
        // colour, so that a missed or swapped one is noticed.
        Parent->FIArray = std::make_unique<TFontInfoArray>();
        for (size_t I = 0; I < Parent->FIArray->Ar.size(); ++I) {
            Parent->FIArray->Ar[I].iName = L"Link font " + std::to_wstring(I);
            Parent->FIArray->Ar[I].iSize = 9.0 + static_cast<double>(I);
            Parent->FIArray->Ar[I].iColor = static_cast<TColor>(0x10 * (I + 1));
        }
    }
    return Parent;
}

}  // namespace

TEST(CssStyleList, ANewEntryInheritsAsInheritDoesWhetherMadeOrRenewed) {
    struct TCase {
        const char* Label;
        const wchar_t* ParentTag;
        const wchar_t* Tag;
        bool ParentInLink;
    };
    const TCase Cases[] = {
        {"an ordinary parent", L"div", L"p", false},
        {"a table under an ordinary parent", L"div", L"table", false},
        {"a span parent", L"span", L"b", false},
        {"a row group parent", L"tbody", L"tr", false},
        {"a parent inside a link", L"a", L"b", true},
        {"a span parent inside a link", L"span", L"i", true},
    };
    TTableFonts Platform;
    TProperties Style;
    for (const TCase& C : Cases) {
        TPropStack Stack;
        Stack.Add(FilledParent(C.ParentTag, C.ParentInLink));
        // Stays valid for the whole case, because the entries added and deleted below are at index
        // 1, above the parent.
        const TProperties& Parent = *Stack.Last();
        std::shared_ptr<TProperties> Made = Stack.NewItem(true, 120, C.Tag, Parent);
        // The reference: a plain new entry, then Inherit over its slots.
        TProperties Expected(&Stack, true, 120);
        Expected.Inherit(C.Tag, Parent);
        ExpectNew(*Made, Expected, C.Label);
        // Spent as an element with slots of every kind given, then deleted
        // and renewed for the same push.
        FillAsAnElement(*Made, L"em", Style);
        // Must come before the single slots set below, which it would overwrite. After it no slot
        // still holds what was inherited.
        for (Variant& Slot : Made->Props) Slot = L"spent";
        Made->Props[BackgroundColor] = 0x0000FF;
        Made->Props[piDisplay] = L"block";
        Made->Props[Float] = L"left";
        Made->Props[piWidth] = L"50%";
        Made->Props[WordWrap] = L"break-word";
        Made->Originals.fill(true);
        // The array is there even for a parent outside a link, because FillAsAnElement has just
        // made one.
        Made->FIArray->Ar[0].iName = L"spent";
        // Remembers the address before ownership moves to the stack. It serves below for
        // comparison and is not read through.
        TProperties* Spent = Made.get();
        Stack.Add(std::move(Made));
        Stack.Delete(1);
        std::shared_ptr<TProperties> Renewed = Stack.NewItem(true, 120, C.Tag, Parent);
        // Without reuse the rest would only test a second new entry, so a different address ends
        // the test.
        ASSERT_EQ(Renewed.get(), Spent) << C.Label;
        // A second reference is needed, as the first was made before the renewed entry and its ID
        // would be the lower one.
        TProperties ExpectedAgain(&Stack, true, 120);
        ExpectedAgain.Inherit(C.Tag, Parent);
        ExpectNew(*Renewed, ExpectedAgain, (std::string(C.Label) + ", renewed").c_str());
    }
}
