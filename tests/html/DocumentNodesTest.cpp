// Document nodes and cells: registration by id, clearance, the default
// section layout, stacking in cells, a cell's floats and deferred pictures.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "html/layout/Document.h"
#include "html/layout/Objects.h"
#include "tests/html/FixedFonts.h"
#include "tests/html/IntLimits.h"

namespace {


// Fonts comes before Document, so it is ready when the document is built and outlives it. Tests
// change its Em to alter the font size that later objects see.
class DocumentNodes : public testing::Test {
protected:
    TFixedPropertyFonts Fonts{16, 8};
    ThtDocument Document;

    // The caller owns the result. Several tests pass it as a temporary that is gone once the node
    // is made, so such a node must have read what it needs by then.
    std::unique_ptr<TProperties> PropsWithId(const String& Id) {
        auto Prop = std::make_unique<TProperties>(false, 96);
        Prop->PropTag = L"p";
        Prop->PropID = Id;
        return Prop;
    }
    // A clearing line break made from a CLEAR attribute.
    std::unique_ptr<TLineBreak> Break(const String& Clear) {
        // The list dies when this helper returns; the node has to take the clearance from it while
        // it is being made.
        TAttributeList Attributes;
        Attributes.Add(std::make_unique<TAttribute>(ClearSy, 0, L"clear", Clear, 1252));
        return CreateNode<TLineBreak>(&Document, &Attributes, nullptr);
    }
    // Answers null for an id that isn't listed, so a test can compare the result with a node
    // directly.
    TObject* Registered(const String& Id) {
        const int32_t I = Document.IDNameList()->IndexOf(Id);
        return I < 0 ? nullptr : Document.IDNameList()->Objects(I);
    }
};

TEST_F(DocumentNodes, IdsAreTrimmedAndTheLastRegistrationWins) {
    // An empty id must not be entered, or all nodes without one would compete for the same entry.
    auto Blank = CreateNode<TLineBreak>(&Document, nullptr, PropsWithId(L"").get());
    EXPECT_EQ(Document.IDNameList()->Count(), 0);

    auto Earlier = CreateNode<TLineBreak>(&Document, nullptr, PropsWithId(L"  top ").get());
    EXPECT_EQ(Earlier->Id(), L"top");
    EXPECT_EQ(Earlier->TagClass(), L"p.#  top ");  // the label keeps the id as given
    EXPECT_EQ(Registered(L"top"), Earlier.get());

    // The later node takes the entry over while the earlier one is still alive.
    auto Later = CreateNode<TLineBreak>(&Document, nullptr, PropsWithId(L"top").get());
    EXPECT_EQ(Registered(L"top"), Later.get());
    // A dying node may remove the entry only if it is still its own. Removing it by name alone
    // would unregister Later here.
    Earlier.reset();
    EXPECT_EQ(Registered(L"top"), Later.get());
    // Now the node that owns the entry goes, and the entry must go too; otherwise the list would
    // point at freed memory.
    Later.reset();
    EXPECT_EQ(Registered(L"top"), nullptr);
}

TEST_F(DocumentNodes, AnAnchorGivesWayToANodeOfItsId) {
    Document.AddChPosObjectToIDNameList(L"here", 12);
    EXPECT_NE(dynamic_cast<TChPosObj*>(Registered(L"here")), nullptr);
    // The anchor is freed with its entry (the sanitizers see a leak or a
    // second free otherwise).
    auto Node = CreateNode<TLineBreak>(&Document, nullptr, PropsWithId(L"here").get());
    EXPECT_EQ(Registered(L"here"), Node.get());
    // The node replaced the anchor in its entry instead of adding a second entry of the same name.
    EXPECT_EQ(Document.IDNameList()->Count(), 1);
}

TEST_F(DocumentNodes, AnAnchorWithoutAPlaceIsAtTheTop) {
    // The document is empty, so position 40 can't be found in it; the answer is 0 rather than some
    // negative "not found" value.
    TChPosObj Anchor(&Document, 40);
    EXPECT_EQ(Anchor.YPosition(), 0);
}

TEST_F(DocumentNodes, PropertiesGiveDisplayFloatAndOffsets) {
    // An offset that isn't declared reads as AutoSentinel. An absolute position cancels the float,
    // while a relative one keeps it. The last case shows the upper limit of offsets: 5000000px is
    // cut to 1000000.
    struct TCase {
        std::vector<std::pair<const wchar_t*, const wchar_t*>> Declarations;
        ThtDisplayStyle Display;
        ThtAlignmentStyle Floating;
        int32_t Top;
    } Cases[] = {
        {{}, pdBlock, aNone, AutoSentinel},
        {{{L"float", L"left"}, {L"display", L"inline-block"}, {L"top", L"12px"}}, pdInlineBlock, aLeft, 12},
        {{{L"float", L"right"}, {L"position", L"absolute"}}, pdBlock, aNone, AutoSentinel},
        {{{L"float", L"right"}, {L"position", L"relative"}, {L"top", L"5000000px"}}, pdBlock, aRight, 1000000},
    };
    for (const TCase& Case : Cases) {
        TProperties Prop(false, 96);
        for (const auto& [Name, Value] : Case.Declarations) Prop.AddPropertyByName(Name, Value, false);
        TBlock Block(&Document, nullptr, &Prop);
        EXPECT_EQ(Block.Display(), Case.Display);
        EXPECT_EQ(Block.Floating(), Case.Floating);
        EXPECT_EQ(Block.Positions()[reTop], Case.Top);
        EXPECT_EQ(Block.EmSize(), 16);
    }
    // Without properties there is nothing to read the display from, so it stays unassigned instead
    // of becoming a default such as block.
    TLineBreak WithoutProperties(&Document, nullptr, nullptr);
    EXPECT_EQ(WithoutProperties.Display(), pdUnassigned);
    EXPECT_EQ(WithoutProperties.Clearing(), clrNone);
}

TEST_F(DocumentNodes, NodesOfOneEntryShareItsPlacementOnlyAtTheResolutionItWasReadAt) {
    const auto Entry = [](const wchar_t* Float, const wchar_t* Top) {
        auto Prop = std::make_shared<TProperties>(false, 96);
        Prop->AddPropertyByName(L"float", Float, false);
        Prop->AddPropertyByName(L"top", Top, false);
        return Prop;
    };
    // Both lengths are one inch, so Top depends on the resolution alone and the float side tells
    // the entries apart.
    const auto Inch = Entry(L"left", L"1in"), Points = Entry(L"right", L"72pt");
    const struct {
        const TProperties* Prop;
        int32_t PixelsPerInch;
        ThtAlignmentStyle Floating;
        // Each step repeats the one before or changes one thing, the resolution or the entry,
        // until the last, which changes both. A value wrongly kept shows at once: 96 in the third
        // step would be the Top read at the old resolution, and aLeft in the fourth the other
        // entry's float.
        int32_t Top;
    } Steps[] = {
        {Inch.get(), 96, aLeft, 96},      {Inch.get(), 96, aLeft, 96},       {Inch.get(), 120, aLeft, 120},
        {Points.get(), 120, aRight, 120}, {Points.get(), 96, aRight, 96},    {Inch.get(), 96, aLeft, 96},
    };
    for (const auto& Step : Steps) {
        // Has to precede the block, which reads its placement while it is constructed.
        Document.SetPixelsPerInch(Step.PixelsPerInch);
        TBlock Block(&Document, nullptr, Step.Prop);
        EXPECT_EQ(Block.Properties(), Step.Prop);  // shared, not copied
        EXPECT_EQ(Block.Floating(), Step.Floating);
        EXPECT_EQ(Block.Positions()[reTop], Step.Top);
    }
}

// Objects made one after another from one kept entry take the box values
// read for the one before only at the same em size, border width and
// resolution; an object of another entry reads its own.
TEST_F(DocumentNodes, ObjectsOfOneEntryShareItsBoxValuesOnlyAtTheSizesTheyWereReadAt) {
    // The border width "auto" takes the object's own BorderWidth, so this entry depends on the em
    // size, the border width and the resolution together.
    const auto Entry = [](const wchar_t* MarginLeft, const wchar_t* Width) {
        auto Prop = std::make_shared<TProperties>(false, 96);
        Prop->AddPropertyByName(L"margin-left", MarginLeft, false);
        Prop->AddPropertyByName(L"width", Width, false);
        Prop->AddPropertyByName(L"border-top-style", L"solid", false);
        Prop->AddPropertyByName(L"border-top-width", L"auto", false);
        return Prop;
    };
    const auto Ems = Entry(L"2em", L"50%"), Inch = Entry(L"1in", L"30px");
    // An em margin follows the font: 2em is 32 at 16 and 40 at 20. One inch is 96 or 120 pixels.
    // At 120 dots an inch, 30px becomes 37.5 and is cut to 37. A percentage stays the plain number
    // 50, with PercentWidth saying how to take it.
    const struct {
        const char* Name;
        const TProperties* Prop;
        int32_t Em, BorderWidth, PixelsPerInch;
        int32_t MarginLeft, BorderTop, SpecWidth;
        bool PercentWidth;
    } Steps[] = {
        {"read", Ems.get(), 16, 0, 96, 32, 0, 50, true},
        {"taken", Ems.get(), 16, 0, 96, 32, 0, 50, true},
        {"another em size", Ems.get(), 20, 0, 96, 40, 0, 50, true},
        {"another border width", Ems.get(), 20, 3, 96, 40, 3, 50, true},
        {"another entry", Inch.get(), 20, 3, 96, 96, 3, 30, false},
        {"another resolution", Inch.get(), 20, 3, 120, 120, 3, 37, false},
        {"the first entry again", Ems.get(), 16, 0, 96, 32, 0, 50, true},
    };
    for (const auto& Step : Steps) {
        Document.SetPixelsPerInch(Step.PixelsPerInch);
        // The font size must be in place before the object is made.
        Fonts.Em = Step.Em;
        TSizeableObj Object(&Document, 0, nullptr, Step.Prop);
        // Set between construction and ProcessProperties, which takes it as the width of an "auto"
        // border.
        Object.BorderWidth = Step.BorderWidth;
        Object.ProcessProperties(Step.Prop);
        EXPECT_EQ(Object.MargArray[MarginLeft], Step.MarginLeft) << Step.Name;
        EXPECT_EQ(Object.MargArray[BorderTopWidth], Step.BorderTop) << Step.Name;
        EXPECT_EQ(Object.SpecWidth, Step.SpecWidth) << Step.Name;
        EXPECT_EQ(Object.PercentWidth, Step.PercentWidth) << Step.Name;
    }
}

// Form controls read their box values as objects do, with borders of 4,
// but a percentage against a base of 100: a control and an object with a
// border of 4 made in turns from one kept entry each read their own.
TEST_F(DocumentNodes, ControlsAndObjectsOfOneEntryEachReadItsBoxValuesAtTheirOwnBase) {
    // The margin and the border come out the same for both kinds, 32 and 4. The width in per cent
    // is where a shared reading at the wrong base would show.
    auto Entry = std::make_shared<TProperties>(false, 96);
    Entry->AddPropertyByName(L"margin-left", L"2em", false);
    Entry->AddPropertyByName(L"width", L"50%", false);
    Entry->AddPropertyByName(L"border-top-style", L"solid", false);
    Entry->AddPropertyByName(L"border-top-width", L"auto", false);
    // The border of 4 makes the object agree with a control in everything but its percentage base,
    // so nothing else can keep the two readings apart.
    const auto Object = [&](const char* Name) {
        SCOPED_TRACE(Name);
        TSizeableObj Made(&Document, 0, nullptr, Entry.get());
        Made.BorderWidth = 4;  // a control's
        Made.ProcessProperties(Entry.get());
        EXPECT_EQ(Made.MargArray[MarginLeft], 32);
        EXPECT_EQ(Made.MargArray[BorderTopWidth], 4);
        EXPECT_EQ(Made.SpecWidth, 50);
        EXPECT_TRUE(Made.PercentWidth);
    };
    const auto Control = [&](const char* Name) {
        SCOPED_TRACE(Name);
        TFormControlObj Made(&Document, 0, nullptr, Entry.get());
        Made.ProcessProperties(Entry.get());
        // A control keeps margin and border as one sum on its left side, where an object holds
        // them in separate MargArray slots.
        EXPECT_EQ(Made.HSpaceL, 32 + 4);  // the margin and a border of 4
        EXPECT_EQ(Made.BordT, 4);
        EXPECT_EQ(Made.FWidth, 50);
        EXPECT_TRUE(Made.PercentWidth);
    };
    // The order covers all four successions: control after control, object after control, object
    // after object and control after object. Each call has to find the same numbers whatever came
    // before it.
    Control("a control");
    Control("a control after a control");
    Object("an object after a control");
    Object("an object after an object");
    Control("a control after an object");
}

// A section made after another from the same entry takes the values read
// for that one only where what they depend on beside the entry agrees: the
// height of its first run's font, its kind's white space and NOBR.
TEST_F(DocumentNodes, SectionsOfOneEntryReadItsValuesAlikeOnlyFromTheSameStart) {
    const auto Entry = [](std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> Slots) {
        auto Prop = std::make_shared<TProperties>(false, 96);
        for (const auto& [Name, Value] : Slots) Prop->AddPropertyByName(Name, Value, false);
        return Prop;
    };
    // These values depend on more than the entry: a line height of 2 multiplies the height of the
    // first run's font, and the indent is a percentage.
    const auto Spaced = Entry({{L"line-height", L"2"}, {L"text-indent", L"10%"}, {L"text-align", L"right"},
                               {L"vertical-align", L"sub"}, {L"word-wrap", L"break-word"}});
    const auto Plain = Entry({{L"line-height", L"3"}, {L"text-indent", L"5px"}, {L"text-align", L"center"}});
    // Its link's font is larger than the text's.
    ThtFontInfo& LinkFont = Spaced->FIArrayToChange().Ar[0];
    LinkFont.iName = L"Serif";
    LinkFont.iSize = 30;
    TUrlTarget Link;
    Link.URL = L"x";
    enum TKind { Text, Linked, Preformatted, InNoBr };
    // The order is the test: nearly each step differs from the one before in a single input. Text
    // follows Linked, Preformatted and InNoBr again, because a value kept from the special case
    // would do harm there too.
    const struct {
        const TProperties* Prop;
        TKind Kind;
        bool FirstItem;
    } Steps[] = {
        {Spaced.get(), Text, true},    {Spaced.get(), Text, false},        {Spaced.get(), Linked, true},
        {Spaced.get(), Text, true},    {Plain.get(), Text, true},          {Plain.get(), Preformatted, true},
        {Plain.get(), Text, true},     {Plain.get(), InNoBr, true},        {Plain.get(), Text, true},
        {Spaced.get(), Text, true},
    };
    // StopTab and FNoBreak are state of the document that a section reads while it is made, so
    // they are set anew before each one.
    const auto Make = [&](ThtDocument& In, TKind Kind, const TProperties* Prop, bool FirstItem) {
        In.StopTab = true;
        In.FNoBreak = Kind == InNoBr;
        TUrlTarget* Url = Kind == Linked ? &Link : nullptr;
        // The explicit conversion gives both returns the same type, which the lambda's deduced
        // return type requires.
        if (Kind == Preformatted) return std::unique_ptr<TSection>(CreateNode<TPreFormated>(&In, nullptr, Prop, Url, FirstItem));
        return CreateNode<TSection>(&In, nullptr, Prop, Url, FirstItem);
    };
    for (size_t I = 0; I < std::size(Steps); ++I) {
        SCOPED_TRACE(I);
        const auto& Step = Steps[I];
        // A new document for each step has no section before it to take values from, so what it
        // reads serves as the expected result and the table needs no numbers.
        ThtDocument Fresh;  // reads every value anew
        const auto Made = Make(Document, Step.Kind, Step.Prop, Step.FirstItem);
        const auto Read = Make(Fresh, Step.Kind, Step.Prop, Step.FirstItem);
        // Compared with the fresh reading field by field, so a failure names the value that was
        // wrongly taken over.
        EXPECT_EQ(Made->LineHeight, Read->LineHeight);
        EXPECT_EQ(Made->FirstLineIndent, Read->FirstLineIndent);
        EXPECT_EQ(Made->FLPercent, Read->FLPercent);
        EXPECT_EQ(Made->Justify, Read->Justify);
        EXPECT_EQ(Made->BreakWord, Read->BreakWord);
        EXPECT_EQ(Made->WhiteSpace(), Read->WhiteSpace());
        EXPECT_EQ(Made->Fonts.GetFont(0)->SScript, Read->Fonts.GetFont(0)->SScript);
    }
}

TEST_F(DocumentNodes, ClearanceDropsBelowTheFloatsCleared) {
    // The break stands at Y = 20. A left float that ends at 29 pushes it down by 9, and a float on
    // the side not cleared is ignored. With "both" or "all" the lower of the two bottoms counts,
    // so 29 and 24 also give 9. Floats that end above the break, as at 5 and 10, give 0 and not a
    // negative drop.
    struct TCase {
        const wchar_t* Clear;
        int32_t LeftBottom, RightBottom;  // 0: no float on that side
        int32_t Drop;
    } Cases[] = {
        {L"LEFT", 20, 0, 0},   // clears at Y + 1, which is the row below the float
        {L"left", 29, 0, 9},
        {L"left", 0, 29, 0},
        {L"right", 10, 29, 9},
        {L"both", 29, 24, 9},
        {L"all", 24, 29, 9},
        {L"both", 5, 10, 0},
        {L"none", 29, 29, 0},
    };
    for (const TCase& Case : Cases) {
        TIndentManager M;
        M.Init(0, 300);
        if (Case.LeftBottom) M.AddLeft(0, Case.LeftBottom, 40);
        if (Case.RightBottom) M.AddRight(0, Case.RightBottom, 40);
        auto Br = Break(Case.Clear);
        // MaxWidth starts at -1 to show that the call sets it to 0. Curs starts at 3 and has to
        // come back unchanged, as a line break holds no text of its own.
        int32_t MaxWidth = -1, Curs = 3;
        EXPECT_EQ(Br->DrawLogic1(nullptr, 7, 20, 0, 0, 300, 0, 0, M, MaxWidth, Curs), Case.Drop) << Case.Clear;
        EXPECT_EQ(Br->YDraw, 20 + Case.Drop);
        EXPECT_EQ(Curs, 3);
        EXPECT_EQ(Br->StartCurs, 3);
        EXPECT_EQ(MaxWidth, 0);
        // A hidden break must clear nothing, even with the same floats still in place.
        Br->SetDisplay(pdNone);
        EXPECT_EQ(Br->DrawLogic1(nullptr, 7, 20, 0, 0, 300, 0, 0, M, MaxWidth, Curs), 0) << Case.Clear;
    }
}

TEST_F(DocumentNodes, DrawRectHoldsNoPointUntilLaidOutOrWhenHidden) {
    TLineBreak Br(&Document, nullptr, nullptr);
    int32_t IX = -1, IY = -1;
    // Before a layout the rectangle is inverted, its left and top far beyond its right and bottom,
    // so not even the origin is inside.
    EXPECT_FALSE(Br.PtInDrawRect(0, 0, IX, IY));
    // Left and top belong to the rectangle, right and bottom do not: x = 10 and y = 39 are inside,
    // x = 30 is outside. The point comes back relative to the corner, 10 - 10 = 0 and 39 - 20 =
    // 19.
    Br.DrawRect = {10, 20, 30, 40};
    EXPECT_TRUE(Br.PtInDrawRect(10, 39, IX, IY));
    EXPECT_EQ(IX, 0);
    EXPECT_EQ(IY, 19);
    EXPECT_FALSE(Br.PtInDrawRect(30, 25, IX, IY));
    // The rectangle is left as it was, so the refusal below comes from the display alone.
    Br.SetDisplay(pdNone);
    EXPECT_FALSE(Br.PtInDrawRect(15, 25, IX, IY));
}

// A section of fixed height and length that may add a left float while
// it is laid out; records where it was placed.
class TFixedSection : public TSectionBase {
public:
    // A float height of 0 means no float, and a position of -1 means that the section doesn't hold
    // the position asked for.
    TFixedSection(TCellBasic* Parent, int32_t AHeight, int32_t ALen, int32_t AFloatHeight = 0,
                  int32_t ADocPos = -1)
        : TSectionBase(Parent, nullptr, nullptr), Height(AHeight), Length(ALen), FloatHeight(AFloatHeight),
          DocPos(ADocPos) {}

    // Stands in for a real layout with results that are easy to add up: it moves Curs on by
    // Length, asks for half the width it is given, and returns Height without counting the float
    // it hangs at its own top.
    int32_t DrawLogic1(ThtMeasuringCanvas*, int32_t, int32_t Y, int32_t, int32_t, int32_t AWidth, int32_t,
                       int32_t, TIndentManager& IMgr, int32_t& MaxWidth, int32_t& Curs) override {
        PlacedAt = Y;
        StartCurs = Curs;
        Curs += Length;
        MaxWidth = AWidth / 2;
        if (FloatHeight) IMgr.AddLeft(Y, Y + FloatHeight, 10);
        return Height;
    }
    int32_t FindDocPos(int32_t, bool) const override { return DocPos; }
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override {
        return std::make_unique<TFixedSection>(Parent, Height, Length);
    }

    int32_t Height, Length, FloatHeight, DocPos;
    int32_t PlacedAt = -1;
};

TEST_F(DocumentNodes, ACellStacksItsSections) {
    TCell Cell(nullptr);
    // The cell takes the sections over when they are added. The pointers stay usable for the
    // checks because the cell lives to the end of the test.
    auto* A = new TFixedSection(&Cell, 10, 4);
    auto* B = new TFixedSection(&Cell, 20, 0);
    auto* C = new TFixedSection(&Cell, 5, 2);
    for (TSectionBase* S : {A, B, C}) Cell.Add(S, 0);
    int32_t ScrollWidth = -1, Curs = 100;
    // Starting at 7, the heights 10, 20 and 5 put the sections at 7, 17 and 37 and add up to 35;
    // the start itself is not part of the height returned.
    EXPECT_EQ(Cell.DoLogic(nullptr, 7, 300, 0, 0, ScrollWidth, Curs), 35);
    EXPECT_EQ(A->PlacedAt, 7);
    EXPECT_EQ(B->PlacedAt, 17);
    EXPECT_EQ(C->PlacedAt, 37);
    // The positions run on through the cell: 100 plus the 4 of A and the 0 of B.
    EXPECT_EQ(C->StartCurs, 104);
    EXPECT_EQ(Cell.StartCurs, 100);
    EXPECT_EQ(Cell.Len, 6);
    // Each section asks for half of 300. The cell reports the widest demand, not the sum.
    EXPECT_EQ(ScrollWidth, 150);
}

TEST_F(DocumentNodes, ACellIsAsTallAsItsFloats) {
    TCell Cell(nullptr);
    // The section is 20 high, but its float reaches from 50 to 150. The cell has to return 100, or
    // what follows it would run into the float.
    Cell.Add(new TFixedSection(&Cell, 20, 1, 100), 0);
    int32_t ScrollWidth, Curs = 0;
    EXPECT_EQ(Cell.DoLogic(nullptr, 50, 300, 0, 0, ScrollWidth, Curs), 100);
    // Its own edges are gone again, the float stays.
    EXPECT_EQ(Cell.IMgr->L.Count(), 1);
    EXPECT_EQ(Cell.IMgr->R.Count(), 0);
}

TEST_F(DocumentNodes, CellHeightsSaturate) {
    TCell Cell(nullptr);
    // Two heights of IntMax can't be added in an int32_t; the sum has to stop at the limit, as a
    // wrapped one would be negative.
    Cell.Add(new TFixedSection(&Cell, IntMax, 0), 0);
    Cell.Add(new TFixedSection(&Cell, IntMax, 0), 0);
    int32_t ScrollWidth, Curs = 0;
    EXPECT_EQ(Cell.DoLogic(nullptr, 10, 300, 0, 0, ScrollWidth, Curs), IntMax);
}

TEST_F(DocumentNodes, AnEmptyCellAnswersNothing) {
    TCell Cell(nullptr);
    int32_t ScrollWidth, Curs = 5;
    EXPECT_EQ(Cell.DoLogic(nullptr, 0, 300, 0, 0, ScrollWidth, Curs), 0);
    EXPECT_EQ(Cell.Len, 0);
    // -1 means "not found" for the searches in both directions, so an empty cell can be asked like
    // any other.
    EXPECT_EQ(Cell.FindString(0, L"a", false), -1);
    EXPECT_EQ(Cell.FindStringR(9, L"a", false), -1);
    EXPECT_EQ(Cell.FindDocPos(3, true), -1);
    EXPECT_EQ(Cell.ContentDisplay(), pdInline);
}

TEST_F(DocumentNodes, FindDocPosAsksFromTheEndWhenLookingBack) {
    TCellBasic Cell(nullptr);
    // This section answers -1, so the forward search has to go on to the next one instead of
    // returning the first answer it gets.
    Cell.Add(new TFixedSection(&Cell, 0, 0, 0, -1), 0);
    Cell.Add(new TFixedSection(&Cell, 0, 0, 0, 4), 0);
    Cell.Add(new TFixedSection(&Cell, 0, 0, 0, 9), 0);
    EXPECT_EQ(Cell.FindDocPos(0, false), 4);
    EXPECT_EQ(Cell.FindDocPos(0, true), 9);
}

TEST_F(DocumentNodes, OnlyTextThatShowsOrAnchorsStays) {
    // Blanks count as content where white space is preserved, and an anchor keeps a section that
    // has no text, since a link may lead to it.
    struct TCase {
        const wchar_t* Text;
        ThtWhiteSpaceStyle WhiteSpace;
        bool Anchor;
        bool Stays;
    } Cases[] = {
        {L"   ", wsNormal, false, false},  // the tokenizer gives normal text its blanks as spaces
        {L" \r\n\t ", wsPre, false, true},
        {L"", wsNormal, true, true},
        {L" x ", wsNormal, false, true},
    };
    for (const TCase& Case : Cases) {
        TCell Cell(nullptr);
        auto* Section = new TSection(&Cell, nullptr, nullptr, nullptr, true);
        Section->WhiteSpaceStyle = Case.WhiteSpace;
        Section->AnchorName = Case.Anchor;
        for (const Char* C = Case.Text; *C; ++C) Section->AddChar(*C, 0);
        // Add takes the pointer by reference and sets it to null when it drops the section.
        // Section still has the old address then, so only Added may be looked at afterwards.
        TSection* Added = Section;
        Cell.Add(Added, 0);
        EXPECT_EQ(Added != nullptr, Case.Stays) << Case.Text;
        EXPECT_EQ(Cell.Count(), Case.Stays ? 1 : 0);
    }
}

TEST_F(DocumentNodes, TheDumpShowsEveryNodeWithItsLayout) {
    TProperties Prop(false, 96);
    Prop.PropTag = L"div";
    Prop.PropClass = L"note";
    auto* Block = new TBlock(&Document, nullptr, &Prop);
    // The block's inner cell owns this break; it appears in the dump indented below its block.
    Block->MyCell->Add(Break(L"left").release(), 0);
    Document.Add(Block, 0);
    Document.Add(Break(L"both").release(), 0);
    int32_t Curs = 0, MaxWidth;
    // The second root node is laid out by hand at X = 4 and Y = 5. The float ends at 12, so the
    // break drops by 7, and the dump shows it at 12. The other nodes are not laid out and show
    // their initial values.
    Document.IMgr->Init(0, 300);
    Document.IMgr->AddLeft(0, 12, 40);
    Document[1]->DrawLogic1(nullptr, 4, 5, 0, 0, 300, 0, 0, *Document.IMgr, MaxWidth, Curs);
    EXPECT_EQ(DumpSections(Document),
              L"TBlock div.note# curs 0+0 y 0 content 999999999..0 draw 0..0 rect 999999999,999999999,0,0\n"
              L"  TLineBreak .# curs 0+0 y 0 content 999999999..0 draw 0..0 rect 999999999,999999999,0,0\n"
              L"TLineBreak .# curs 0+0 y 12 content 12..12 draw 12..12 rect 4,12,4,12\n");
}

// The label is asked for long after the node was made, from what the node
// keeps: later changes to the element's properties or attributes do not
// reach it, and a print copy shows the same.
TEST_F(DocumentNodes, TheLabelIsTheElementsAsTheNodeWasMade) {
    TProperties Prop(false, 96);
    Prop.PropTag = L"div";
    Prop.PropClass = L"a.b";
    Prop.PropID = L"Top";
    TAttributeList Attributes;
    Attributes.Add(std::make_unique<TAttribute>(IDSy, 0, L"id", L"Side", 1252));
    // Mixed case, extra blanks and reversed order on purpose: read from attributes, the classes
    // come out in lower case and sorted, as ".x.y", and the id in lower case too.
    Attributes.Add(std::make_unique<TAttribute>(ClassSy, 0, L"class", L" Y  x ", 1252));
    // Given both sources, the label comes from the properties, with their tag and their spelling;
    // the attributes' "Side" is ignored.
    const std::unique_ptr<TSectionBase> FromProperties = CreateNode<TLineBreak>(&Document, &Attributes, &Prop);
    const std::unique_ptr<TSectionBase> FromAttributes = CreateNode<TLineBreak>(&Document, &Attributes, nullptr);
    // From here on the sources no longer say what the labels must show. A node that read them only
    // when asked would answer "span.changed#changed", or nothing for the attributes just cleared.
    Prop.PropTag = L"span";
    Prop.PropClass = L"changed";
    Prop.PropID = L"changed";
    Attributes.Clear();
    const struct {
        const TSectionBase* Node;
        const wchar_t* Label;
    } Cases[] = {{FromProperties.get(), L"div.a.b#Top"}, {FromAttributes.get(), L".x.y#side"}};
    for (const auto& Case : Cases) {
        EXPECT_EQ(Case.Node->TagClass(), Case.Label);
        const std::unique_ptr<THtmlNode> Copy = Case.Node->CreateCopy(&Document);
        EXPECT_EQ(static_cast<const TSectionBase&>(*Copy).TagClass(), Case.Label);
    }
}

TEST_F(DocumentNodes, PoppingAnInnerElementRederivesTheOnesAboveIt) {
    THtmlPropStack& Stack = Document.FPropStack;
    // Builds a stack entry by hand: it inherits from the entry on top, if there is one, and then
    // sets its own declarations, which override what was inherited.
    const auto Push = [&](TElemSymb Sym, const wchar_t* Color, const wchar_t* Border) {
        auto Prop = std::make_unique<TProperties>(false, 96);
        Prop->PropSym = Sym;
        if (Stack.Count()) Prop->Inherit(L"x", *Stack.Last());
        if (Color) Prop->AddPropertyByName(L"color", Color, false);
        if (Border) Prop->AddPropertyByName(L"border-top-style", Border, false);
        Stack.Add(std::move(Prop));
    };
    Push(OtherChar, L"red", nullptr);
    Push(BSy, L"blue", L"solid");
    // Starts an inline box at position 5 for the outer B, which has a border. Its end stays 0
    // until that element is popped.
    Document.ProcessInlines(5, Stack.Last(), true);  // as the parser opens it
    Push(ISy, nullptr, nullptr);
    Push(BSy, L"green", nullptr);
    // The position at which the elements close; it becomes the end of the inline box below.
    Stack.SIndex = 17;
    // Colours are stored with red in the lowest byte, so green is 0x008000 and the red further
    // down is 0x0000FF.
    EXPECT_EQ(Stack.Last()->Props[Color], Variant(int32_t{0x008000}));
    Stack.PopAProp(SpanSy);  // not open: nothing happens
    EXPECT_EQ(Stack.Count(), 4);
    Stack.PopAProp(BSy);  // the innermost B, without borders
    ASSERT_EQ(Document.InlineList->Count(), 1);
    // The B just popped opened no box. The outer B's box must stay open, although the two have the
    // same symbol.
    EXPECT_EQ((*Document.InlineList)[0]->EndBDoc, 0);
    Stack.PopAProp(BSy);  // the outermost element: I takes again from the bottom entry
    ASSERT_EQ(Stack.Count(), 2);
    EXPECT_EQ(Stack.Last()->PropSym, ISy);
    EXPECT_EQ(Stack.Last()->Props[Color], Variant(int32_t{0x0000FF}));
    EXPECT_EQ((*Document.InlineList)[0]->StartBDoc, 5);
    EXPECT_EQ((*Document.InlineList)[0]->EndBDoc, 17);
    // The bottom entry holds the defaults the others inherit from, so it is not popped even when
    // its own symbol is asked for.
    Stack.PopAProp(OtherChar);  // the defaults stay
    EXPECT_EQ(Stack.Count(), 2);
}

// An opening element inherits from the top entry, then takes the
// document's rules for it and its style attribute's declarations, which
// win; the style attribute stays the caller's.
TEST_F(DocumentNodes, APushedElementInheritsThenTakesItsRulesAndItsStyleAttribute) {
    THtmlPropStack& Stack = Document.FPropStack;
    const auto Declared = [](const wchar_t* Name, const wchar_t* Value) {
        auto Prop = std::make_unique<TProperties>(false, 96);
        Prop->AddPropertyByName(Name, Value, false);
        return Prop;
    };
    // The expected values are read from properties declared the same way, so the test doesn't
    // depend on how a colour is stored.
    const Variant Red = Declared(L"color", L"red")->Props[Color];
    const auto Style = Declared(L"color", L"green");
    const Variant Green = Style->Props[Color];
    auto Defaults = Declared(L"font-style", L"italic");
    // Read before Defaults is moved onto the stack, after which the pointer is empty.
    const Variant Italic = Defaults->Props[FontStyle];
    Stack.Add(std::move(Defaults));
    Document.Styles->AddModifyProp(L"p", L"color", L"red", false);
    const struct {
        const char* Name;
        TProperties* Style;
        Variant Color;
    } Cases[] = {{"the rule", nullptr, Red}, {"the style attribute", Style.get(), Green}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Inherits the italic style, applies the rule for p and then the style attribute, if there
        // is one. Applying them in another order would let the rule's red win over the green.
        Stack.PushNewProp(PSy, C.Style, nullptr, String());
        ASSERT_EQ(Stack.Count(), 2);
        EXPECT_EQ(Stack.Last()->PropSym, PSy);
        EXPECT_EQ(Stack.Last()->Props[Color], C.Color);
        EXPECT_EQ(Stack.Last()->Props[FontStyle], Italic);
        // Takes the p off again, so the next case inherits from the defaults and not from this
        // one.
        Stack.PopProp();
    }
    // The entry copied the declarations and didn't take the object over, so the caller can use it
    // for another element.
    EXPECT_EQ(Style->Props[Color], Green);
}

TEST_F(DocumentNodes, AHoverRuleMakesLinksActive) {
    // Adding the rule is enough to set the flag; no link has to be on the page yet.
    Document.Styles->AddModifyProp(L"a:hover", L"color", L"red", false);
    EXPECT_TRUE(Document.LinksActive);
}

// A picture that queues another one the first time it is drawn.
class TQueueingImage : public TImageObj {
public:
    // Keeps references to the test's list and record, which therefore have to outlive the picture.
    TQueueingImage(TDrawList& AList, std::vector<int32_t>& ADrawn)
        : TImageObj(nullptr, 0, nullptr, nullptr), List(AList), Drawn(ADrawn) {}
    // X serves as the number of the queue entry. Entry 1 adds entry 2 while DrawImages is still
    // going through the list, and the condition keeps entry 2 from queueing more.
    void DrawInline(TCanvas* Canvas, int32_t X, int32_t, int32_t, TFontObj* FO) override {
        Drawn.push_back(X);
        if (X == 1) List.AddImage(this, Canvas, 2, 0, 0, FO);
    }
    TDrawList& List;
    std::vector<int32_t>& Drawn;
};

TEST_F(DocumentNodes, DrawImagesDrawsWhatIsQueuedMeanwhile) {
    TDrawList List;
    std::vector<int32_t> Drawn;
    TQueueingImage Image(List, Drawn);
    List.AddImage(&Image, nullptr, 1, 0, 0, nullptr);
    List.AddImage(&Image, nullptr, 3, 0, 0, nullptr);
    List.DrawImages();
    // Entry 2 went to the end, behind 3, and is still drawn in the same pass; a count taken before
    // the loop would have missed it.
    EXPECT_EQ(Drawn, (std::vector<int32_t>{1, 3, 2}));
    // Drawing doesn't empty the list: the two first entries and the late one are still there.
    EXPECT_EQ(List.Count(), 3);
}

}  // namespace
