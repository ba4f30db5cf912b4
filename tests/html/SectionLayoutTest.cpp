// Sections of inline content: floating and sizeable objects, the white
// space a finished section keeps, its width range, line breaking beside
// floats, and measuring, on a canvas whose characters are 10 pixels wide.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "frame/SysUtils.h"
#include "html/css/Fonts.h"
#include "html/layout/Document.h"
#include "html/layout/MeasuringCanvas.h"
#include "html/layout/Tables.h"
#include "tests/html/FixedFonts.h"

namespace {

// Every character 10 pixels wide, "w" Wide; every text 20 high.
class TFixedCanvas : public ThtMeasuringCanvas {
public:
    // Widths depend on the characters alone, so switching fonts changes no measurement here; a
    // test that needs another font changes Wide instead.
    void SelectFont(ThtFont&) override {}
    int32_t CharWidth(Char C) const { return C == L'w' ? Wide : 10; }
    // Both measuring methods count their calls in Measures, which lets a test tell lines that were
    // broken anew from lines that were merely moved.
    TSize TextExtent(const Char* S, int32_t Count) override {
        ++Measures;
        int32_t W = 0;
        for (int32_t I = 0; I < Count; ++I) W += CharWidth(S[I]);
        return {W, 20};
    }
    // Fit grows only while it equals the current index, so it counts the leading characters that
    // fit and stops at the first that does not. With a MaxExtent of 60 and "w" at 15, the running
    // widths 15, 30, 45 and 60 give a Fit of 4. Size still reports the whole text, not the fitted
    // part.
    bool TextExtentEx(const Char* S, int32_t Count, int32_t MaxExtent, int32_t& Fit, TSize& Size) override {
        ++Measures;
        int32_t W = 0;
        Fit = 0;
        for (int32_t I = 0; I < Count; ++I) {
            W += CharWidth(S[I]);
            if (W <= MaxExtent && Fit == I) Fit = I + 1;
        }
        Size = {W, 20};
        return true;
    }
    // Ignoring justification keeps the measured widths the same on justified and plain lines.
    void SetTextJustification(int32_t, int32_t) override {}

    int32_t Wide = 15;
    int32_t Measures = 0;
};

// The fixture holds one document, which is itself the cell that receives the sections. Build turns
// a compact string into a finished section, Layout breaks the lines of everything in the document
// and returns them as text, and TextOf shows what white space processing left. A test with several
// cases calls Document.Clear between them, since sections added before would otherwise be laid out
// and dumped too.
class Sections : public testing::Test {
protected:
    // A section of Text, finished by its cell: "|" is a BR, "~" a soft
    // hyphen, "^" a WBR after the character before, "@" an inline picture
    // of 30 x 30 and "<" a left float of 30 x 50.
    TSection* Build(const String& Text, ThtWhiteSpaceStyle WS = wsNormal, bool Breakword = false) {
        // The section leaves its unique_ptr here because Document.Add takes it over below.
        auto* S = CreateNode<TSection>(&Document, nullptr, nullptr, nullptr, true).release();
        S->WhiteSpaceStyle = WS;
        S->BreakWord = Breakword;
        TFontObj* Run = S->Fonts.GetFont(0);
        Run->FontHeight = 20;
        Run->Descent = 4;
        Run->tmMaxCharWidth = 1000;  // no line fits at the widest character
        // Index moves on for every character of Text, markers included, so a soft hyphen or a WBR
        // uses up a source position although it leaves no character behind.
        int32_t Index = 0;
        for (Char C : Text) {
            switch (C) {
            case L'|':
                // Character 8 stands for a BR inside a section's text; TextOf turns it back into
                // "|".
                S->AddChar(8, Index);
                break;
            case L'~':
                S->AddChar(0xAD, Index);
                break;
            case L'^':
                // The mark goes to the character added last, so this call takes no source position
                // of its own.
                S->AddOpBrk();
                break;
            case L'@':
            case L'<': {
                TSizeableObj* Obj = S->AddImage(nullptr, &Document, Index, nullptr);
                Obj->SetClientWidth(30);
                Obj->SetClientHeight(C == L'<' ? 50 : 30);
                Obj->ClientSizeKnown = true;  // a picture of that size, not sized again
                if (C == L'<') {
                    // Floating and vertical alignment change together, as they do for an align
                    // attribute of left: a floating object takes no part in the alignment on its
                    // line.
                    Obj->SetFloating(aLeft);
                    Obj->VertAlign = aNone;
                }
                break;
            }
            default:
                S->AddChar(C, Index);
            }
            ++Index;
        }
        // Add takes the pointer by reference and clears it when the section turns out blank and is
        // given up. Build can therefore return nullptr, which is why callers with doubtful text
        // assert on the result first.
        TSection* Added = S;
        Document.Add(Added, 0);
        return Added;
    }
    // The lines of every section laid out at Width, one per line, in a
    // layout pass of its own, as the document's DoLogic starts one.
    String Layout(int32_t Width) {
        int32_t Scroll = 0, Curs = 0;
        // Within one cycle a section may reuse the lines it already has. Stepping the number makes
        // it break them anew, so a test can change Wide or LineHeight and call Layout again.
        ++Document.CycleNumber;
        // The qualified call runs the cell's layout instead of the document's own DoLogic, which
        // is why the cycle number has to be stepped by hand above.
        Document.TCell::DoLogic(&Canvas, 0, Width, 0, 0, Scroll, Curs);
        String Out;
        // The dump also describes sections and objects. Keeping the trimmed "line " entries leaves
        // expected strings that do not depend on how deep a section is nested.
        for (const String& Line : SplitLines(DumpSections(Document)))
            if (Line.find(L"line ") != String::npos) Out += Trim(Line) + L"\n";
        return Out;
    }
    // A line counts when its line end is found, so text after the last line end is dropped: "a\nb"
    // gives just "a".
    static std::vector<String> SplitLines(const String& S) {
        std::vector<String> Lines;
        size_t Start = 0;
        for (size_t End; (End = S.find(L'\n', Start)) != String::npos; Start = End + 1)
            Lines.push_back(S.substr(Start, End - Start));
        return Lines;
    }
    // The text with BRs as "|", and each character's break entry:
    // "." no, "y" yes, "s" soft, "o" optional.
    static String TextOf(const TSection& S) {
        // Character 4 is the placeholder for an object, so inline pictures and floats both appear
        // as "@".
        String Out;
        for (Char C : S.Text()) Out += C == 8 ? L'|' : C == 4 ? L'@' : C;
        Out += L"/";
        // A break entry is used as an index into the four letters, so its value must lie between 0
        // and 3. The loop stops at Len because Brk holds one entry more than there are characters.
        for (int32_t I = 0; I < S.Len; ++I) Out += L".yso"[S.Brk[static_cast<size_t>(I)]];
        return Out;
    }

    // Members are built in this order and destroyed in reverse, so Fonts exists for the whole life
    // of Document.
    TFixedPropertyFonts Fonts{16, 8};
    ThtDocument Document;
    TFixedCanvas Canvas;
};

// ---- MulDiv ----------------------------------------------------------------------------

TEST(MulDiv, RoundsHalvesAwayFromZeroAndAnswersMinusOneWhenItCannot) {
    // 5 * 1 / 2 is 2.5 and gives 3, while 7 * 3 / -2 is -10.5 and gives -11. A zero denominator
    // and a result beyond 32 bits both give -1. INT_MAX * 2 / 2 must still succeed, so the product
    // has to be held in more than 32 bits before the division.
    const struct {
        int32_t Number, Numerator, Denominator, Expected;
    } Cases[] = {
        {5, 1, 2, 3},       {-5, 1, 2, -3},   {7, 3, -2, -11}, {4, 1, 3, 1},
        {1, 1, 0, -1},      {INT_MAX, 2, 1, -1}, {INT_MAX, 2, 2, INT_MAX}, {200, 150, 100, 300},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(MulDiv(C.Number, C.Numerator, C.Denominator), C.Expected)
            << C.Number << " * " << C.Numerator << " / " << C.Denominator;
}

// ---- Objects ----------------------------------------------------------------------------

class Objects : public Sections {
protected:
    // Builds an object from attributes as a parser would hand them over, with a number and the
    // original text. The number is the leading digits with their sign, so "150%" gives 150 and
    // "left" gives 0; the percent sign and the words can be seen only in the text that goes along.
    std::unique_ptr<TSizeableObj> Object(std::initializer_list<std::pair<TAttrSymb, const wchar_t*>> List) {
        TAttributeList L;
        for (const auto& [Sym, Text] : List) {
            double Value = 0;
            bool Negative = *Text == L'-';
            for (const wchar_t* C = Text + (Negative ? 1 : 0); *C >= L'0' && *C <= L'9'; ++C)
                Value = Value * 10 + (*C - L'0');
            L.Add(std::make_unique<TAttribute>(Sym, Negative ? -Value : Value, L"a", Text, 1252));
        }
        return CreateNode<TSizeableObj>(&Document, 0, &L, nullptr);
    }
};

// A size of -1 means none was given. Spacing loses its sign and is held at 40, so -7 gives 7 and
// 41 gives 40. In quirks mode a float gets 3 pixels on the side facing the text: right of a left
// float, left of a right one. Align words are matched without regard to case or surrounding
// spaces.
TEST_F(Objects, AttributesGiveSizesSpacingAndFloat) {
    const struct {
        const char* Name;
        std::initializer_list<std::pair<TAttrSymb, const wchar_t*>> Attributes;
        bool Quirks;
        const wchar_t* Expected;  // width height %w %h, hspace, vspace, float, valign
    } Cases[] = {
        {"nothing", {}, false, L"-1 -1 00 0,0 0,0 0 4"},
        {"hspace is made positive", {{HSpaceSy, L"-7"}}, false, L"-1 -1 00 7,7 0,0 0 4"},
        {"hspace at most 40", {{HSpaceSy, L"100"}, {VSpaceSy, L"41"}}, false, L"-1 -1 00 40,40 40,40 0 4"},
        {"a width over 100% is ignored", {{WidthSy, L"150%"}}, false, L"-1 -1 00 0,0 0,0 0 4"},
        {"a width of 50%", {{WidthSy, L"50%"}, {HeightSy, L"20"}}, false, L"50 20 10 0,0 0,0 0 4"},
        {"left float in standards mode", {{AlignSy, L" left "}}, false, L"-1 -1 00 0,0 0,0 5 0"},
        {"left float in quirks mode", {{AlignSy, L"left"}}, true, L"-1 -1 00 0,3 0,0 5 0"},
        {"right float in quirks mode", {{AlignSy, L"RIGHT"}}, true, L"-1 -1 00 3,0 0,0 6 0"},
        {"absmiddle", {{AlignSy, L"absmiddle"}}, false, L"-1 -1 00 0,0 0,0 0 2"},
        {"top", {{AlignSy, L"top"}}, false, L"-1 -1 00 0,0 0,0 0 1"},
        {"an unknown align", {{AlignSy, L"sideways"}}, false, L"-1 -1 00 0,0 0,0 0 4"},
    };
    for (const auto& C : Cases) {
        // The mode must be set before the object is made, because the extra 3 pixels beside a
        // float are settled while the attributes are read.
        Document.FUseQuirksMode = C.Quirks;
        const auto Obj = Object(C.Attributes);
        EXPECT_EQ(Format(L"%d %d %d%d %d,%d %d,%d %d %d", Obj->SpecWidth, Obj->SpecHeight,
                         static_cast<int32_t>(Obj->PercentWidth), static_cast<int32_t>(Obj->PercentHeight), Obj->HSpaceL, Obj->HSpaceR, Obj->VSpaceT, Obj->VSpaceB,
                         static_cast<int32_t>(Obj->Floating()), static_cast<int32_t>(Obj->VertAlign)),
                  String(C.Expected))
            << C.Name;
    }
}

// A declared width replaces both the number and its percent flag. With auto the attribute's number
// stays but the flag is cleared, so 40% becomes 40 pixels. For the border it is enough that a
// style is declared at all: even none drops the attribute's border.
TEST_F(Objects, CssSizesAndBordersOverrideTheAttributes) {
    const struct {
        const char* Name;
        const wchar_t* WidthAttribute;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> Declarations;
        int32_t SpecWidth;
        bool PercentWidth, NoBorder;
    } Cases[] = {
        {"a percentage through the base of 200", L"10", {{L"width", L"50%"}}, 50, true, false},
        {"pixels replace the attribute", L"10", {{L"width", L"120px"}}, 120, false, false},
        {"auto keeps the attribute's pixels", L"40", {{L"width", L"auto"}}, 40, false, false},
        {"auto makes the attribute's percent pixels", L"40%", {{L"width", L"auto"}}, 40, false, false},
        {"any border style drops the attribute border", L"10", {{L"border-left-style", L"none"}}, 10, false, true},
    };
    for (const auto& C : Cases) {
        auto Obj = Object({{WidthSy, C.WidthAttribute}});
        TProperties Prop(false, 96);
        for (const auto& [Name, Value] : C.Declarations) Prop.AddPropertyByName(Name, Value, false);
        // A border as the attribute would have set it, so that the case declaring a border style
        // has something to reset to 0.
        Obj->BorderWidth = 2;
        Obj->ProcessProperties(&Prop);
        EXPECT_EQ(Obj->SpecWidth, C.SpecWidth) << C.Name;
        EXPECT_EQ(Obj->PercentWidth, C.PercentWidth) << C.Name;
        EXPECT_EQ(Obj->NoBorder, C.NoBorder) << C.Name;
        EXPECT_EQ(Obj->BorderWidth, C.NoBorder ? 0 : 2) << C.Name;
    }
}

// Line ends are stripped from the end until other text is met, so an alt text made of nothing else
// becomes empty.
TEST_F(Objects, AltTextLosesTrailingLineEnds) {
    auto Obj = Object({});
    Obj->SetAlt(1252, L"a picture\r\n\r\n");
    EXPECT_EQ(Obj->Alt(), L"a picture");
    Obj->SetAlt(1252, L"\r\n");
    EXPECT_EQ(Obj->Alt(), L"");
}

// The available space is 500 by 300. A missing side follows the natural proportions: 50% of 500 is
// 250 wide, and 250 * 100 / 200 is 125 high. Limits come afterwards and do not feed back, so a
// width cut from 200 to 150 leaves the height at 100. Whenever a percentage took part the size is
// not marked as known, since it must be worked out again for another available width.
TEST_F(Objects, CalcSizeFitsTheNaturalSizeIntoWhatIsGiven) {
    const struct {
        const char* Name;
        int32_t SpecWidth, SpecHeight;
        bool PercentWidth, PercentHeight;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> Declarations;
        int32_t NatW, NatH;
        int32_t W, H;
        bool Known;
    } Cases[] = {
        {"natural", -1, -1, false, false, {}, 200, 100, 200, 100, true},
        {"both in pixels", 40, 30, false, false, {}, 200, 100, 40, 30, true},
        {"only the height keeps proportions", -1, 100, false, false, {}, 200, 100, 200, 100, true},
        {"the height is clamped before the width is derived", -1, 100, false, false, {{L"max-width", L"150px"}},
         200, 100, 150, 100, true},
        {"only the width", 100, -1, false, false, {}, 200, 100, 100, 50, true},
        {"percent of the available width", 50, -1, true, false, {}, 200, 100, 250, 125, false},
        {"percent of both", 50, 10, true, true, {}, 200, 100, 250, 30, false},
        {"percent height", -1, 50, false, true, {}, 200, 100, 300, 150, false},
        {"the minimum wins over the maximum", 100, 50, false, false,
         {{L"min-width", L"120px"}, {L"max-width", L"80px"}}, 200, 100, 120, 50, true},
        {"a minimum in percent is asked again", 40, 30, false, false, {{L"min-width", L"10%"}}, 200, 100, 50, 30,
         false},
        {"a natural width of 0 derives 0", -1, 100, false, false, {}, 0, 0, 0, 100, true},
        {"a natural height of 0 derives 0", 100, -1, false, false, {}, 0, 0, 100, 0, true},
    };
    for (const auto& C : Cases) {
        TProperties Prop(false, 96);
        for (const auto& [Name, Value] : C.Declarations) Prop.AddPropertyByName(Name, Value, false);
        auto Obj = CreateNode<TSizeableObj>(&Document, 0, nullptr, &Prop);
        // The sizes are set directly, so the properties contribute nothing but the minimum and
        // maximum widths.
        Obj->SpecWidth = C.SpecWidth;
        Obj->SpecHeight = C.SpecHeight;
        Obj->PercentWidth = C.PercentWidth;
        Obj->PercentHeight = C.PercentHeight;
        Obj->CalcSize(500, 300, C.NatW, C.NatH, true);
        EXPECT_EQ(Obj->ClientWidth(), C.W) << C.Name;
        EXPECT_EQ(Obj->ClientHeight(), C.H) << C.Name;
        EXPECT_EQ(Obj->ClientSizeKnown, C.Known) << C.Name;
    }
}

// GetObjectAt answers the distance from a position to the next displayed object: from 4 the one at
// 6 is hidden, so the answer is 9 - 4 = 5. Decrement(5) stands for a character removed at 5:
// positions behind it go down by one, 6 to 5 and 9 to 8, and 3 stays. Hidden objects must move as
// well, or they would point at the wrong character once displayed.
TEST_F(Objects, ListsFindDisplayedObjectsAndMoveThemBack) {
    TSizeableObjList List;
    for (int32_t Pos : {3, 6, 9}) List.Add(CreateNode<TSizeableObj>(&Document, Pos, nullptr, nullptr).release());
    List[1]->SetDisplay(pdNone);
    TFloatingObj* Obj;
    EXPECT_EQ(List.GetObjectAt(4, Obj), 5);  // the hidden one at 6 is skipped
    EXPECT_EQ(Obj, List[2]);
    EXPECT_EQ(List.GetObjectAt(0, Obj), 3);
    EXPECT_EQ(Obj, List[0]);
    EXPECT_EQ(List.GetObjectAt(10, Obj), NoObjectAhead);
    EXPECT_EQ(Obj, nullptr);
    EXPECT_EQ(List.FindObject(3), List[0]);
    EXPECT_EQ(List.FindObject(6), nullptr);
    List.Decrement(5);
    EXPECT_EQ(Format(L"%d %d %d", List[0]->StartCurs, List[1]->StartCurs, List[2]->StartCurs), L"3 5 8");
    const TSizeableObjList Copy(&Document, &List);
    ASSERT_EQ(Copy.Count(), 3);
    // The copy holds objects of its own with the same positions, so moving those in one list
    // leaves the other list alone.
    EXPECT_NE(Copy[2], List[2]);
    EXPECT_EQ(Copy[2]->StartCurs, 8);
}

TEST_F(Objects, PtInImageFindsOnlyPicturesAndTheirMaps) {
    // Names are compared with their case, so "NAV" passes over the first map, and of the two equal
    // names the earlier one, at index 1, is taken.
    for (const wchar_t* Name : {L"nav", L"NAV", L"NAV"}) {
        auto* Map = new TMapItem;
        Map->MapName = Name;
        Document.MapList.Add(Map);
    }
    TSizeableObjList List;
    // Sets the place an object would have after drawing, because hit testing works on the drawn
    // position and the client size.
    const auto Place = [&](TSizeableObj* Obj, int32_t X, int32_t Y, int32_t W, int32_t H) {
        Obj->DrawXX = X;
        Obj->DrawYY = Y;
        Obj->SetClientWidth(W);
        Obj->SetClientHeight(H);
        List.Add(Obj);
    };
    // It comes first in the list and covers every point tested, yet it is no TImageObj, so the
    // search has to go past it to the pictures.
    Place(CreateNode<TSizeableObj>(&Document, 1, nullptr, nullptr).release(), 0, 0, 200, 200);  // a panel over all
    auto* ServerMap = CreateNode<TImageObj>(&Document, 3, nullptr, nullptr).release();
    ServerMap->IsMap = true;
    Place(ServerMap, 10, 10, 30, 20);
    auto* ClientMap = CreateNode<TImageObj>(&Document, 7, nullptr, nullptr).release();
    ClientMap->UseMap = true;
    ClientMap->MapName = L"NAV";
    Place(ClientMap, 100, 0, 40, 40);
    auto* UnknownMap = CreateNode<TImageObj>(&Document, 9, nullptr, nullptr).release();
    UnknownMap->UseMap = true;
    UnknownMap->MapName = L"NONE";
    Place(UnknownMap, 150, 0, 10, 10);
    // Offsets are relative to the picture: (20, 15) in the one placed at (10, 10) gives 10 and 5.
    // Right edges are exclusive: a picture at 100 that is 40 wide is hit at 139 and missed at 140.
    // A picture whose map name is not found is still hit, but UMap comes back false and no map is
    // set.
    const struct {
        int32_t X, Y;
        TImageObj* Image;
        const wchar_t* Expected;  // IX IY Posn AMap UMap, the map's index or -1
    } Cases[] = {
        {20, 15, ServerMap, L"10 5 3 1 0 -1"},
        {139, 39, ClientMap, L"39 39 7 0 1 1"},  // the first map of the name, in its case
        {155, 5, UnknownMap, L"5 5 9 0 0 -1"},
        {140, 5, nullptr, L"-9 -9 -9 1 1 -1"},  // over the panel only: nothing is set
        {40, 15, nullptr, L"-9 -9 -9 1 1 -1"},   // just right of the first picture
    };
    for (const auto& C : Cases) {
        // Starting values that no hit would produce, so a miss can be seen to leave the outputs
        // untouched.
        int32_t IX = -9, IY = -9, Posn = -9;
        bool AMap = true, UMap = true;
        TMapItem* Map = nullptr;
        TImageObj* Image = nullptr;
        EXPECT_EQ(List.PtInImage(C.X, C.Y, IX, IY, Posn, AMap, UMap, Map, Image), C.Image != nullptr);
        EXPECT_EQ(Image, C.Image) << C.X << "," << C.Y;
        EXPECT_EQ(Format(L"%d %d %d %d %d %d", IX, IY, Posn, static_cast<int32_t>(AMap), static_cast<int32_t>(UMap),
                         Map ? Document.MapList.IndexOf(Map) : -1),
                  String(C.Expected))
            << C.X << "," << C.Y;
    }
    // A print copy hit-tests alike.
    const TSizeableObjList Copy(&Document, &List);
    // Entry 2 is the picture with the client map, behind the panel and the server map. The cast
    // succeeds only if copying kept the derived type, which PtInImage relies on to recognise
    // pictures.
    const auto* Copied = dynamic_cast<const TImageObj*>(Copy[2]);
    ASSERT_NE(Copied, nullptr);
    EXPECT_EQ(Format(L"%d %d %s", static_cast<int32_t>(Copied->IsMap), static_cast<int32_t>(Copied->UseMap),
                     Copied->MapName.c_str()),
              L"0 1 NAV");
    EXPECT_TRUE(dynamic_cast<const TImageObj*>(Copy[1])->IsMap);
}

// ---- White space -------------------------------------------------------------------------

TEST_F(Sections, WhiteSpaceLeftInAFinishedSection) {
    // Expected holds the text, a slash and one break letter per character. A finished section
    // normally ends in one space that may break, even under nowrap. In "ab~~c~" the soft hyphens
    // vanish and mark b and c, giving "yssy" with the final space. Under wsPre a space is added
    // behind the two already there, so 4 characters become 5, while the wsPreWrap text gains none.
    const struct {
        const char* Name;
        const wchar_t* Text;
        ThtWhiteSpaceStyle WS;
        const wchar_t* Expected;
    } Cases[] = {
        {"two spaces become one", L"  a  b ", wsNormal, L"a b /yyyy"},
        {"under nowrap the survivor does not break", L"a  b", wsNoWrap, L"a b /...y"},
        {"spaces around a BR go, and a final BR", L"a |  b|", wsNormal, L"a|b /yyyy"},
        {"a lone BR stays without a space", L"|", wsNormal, L"|/y"},
        {"a soft hyphen marks the character before it", L"ab~c", wsNormal, L"abc /ysyy"},
        {"a leading soft hyphen marks nothing", L"~ab", wsNormal, L"ab /yyy"},
        {"soft hyphens in a row mark the character before them", L"ab~~c~", wsNormal, L"abc /yssy"},
        {"a soft hyphen after leading spaces marks nothing", L"  ~~ab", wsNormal, L"ab /yyy"},
        {"a character that may not break is not marked", L"ab~c", wsNoWrap, L"abc /...y"},
        {"runs of spaces between BRs", L"a  |  b   c  |  |d  ", wsNormal, L"a|b c||d /yyyyyyyyy"},
        {"a float takes no space after it", L"a < b", wsNormal, L"a @b /yyyyy"},
        {"an inline picture keeps its space", L"a @ b", wsNormal, L"a @ b /yyyyyy"},
        {"pre-wrap keeps its spaces and loses only soft hyphens", L"  a~  b  ", wsPreWrap, L"  a  b  /yysyyyyy"},
        {"pre-line folds its spaces and may break at them", L" a  b ", wsPreLine, L"a b /yyyy"},
        {"pre keeps everything and ends in a space", L" a  ", wsPre, L" a   /....y"},
        {"a WBR allows a break after its character", L"ab^c", wsNormal, L"abc /yoyy"},
    };
    for (const auto& C : Cases) {
        Document.Clear();
        const TSection* S = Build(C.Text, C.WS);
        ASSERT_NE(S, nullptr) << C.Name;
        EXPECT_EQ(TextOf(*S), String(C.Expected)) << C.Name;
        // Brk has an entry beyond the last character, unlike the source positions below, which
        // match the characters exactly.
        EXPECT_EQ(static_cast<int32_t>(S->Brk.size()), S->Len + 1) << C.Name;
        // Every character keeps its own source position.
        EXPECT_EQ(static_cast<int32_t>(S->SourceIndices().size()), S->Len) << C.Name;
    }
}

// Spaces in a row are looked for a register of characters at a time: runs
// of two and three spaces after 0 to 20 letters each, with single spaces
// between them, fold to one space wherever they fall, the last one among
// the final characters looked at one by one too.
TEST_F(Sections, SpacesInARowFoldWhereverTheyFall) {
    for (size_t Lead = 0; Lead <= 20; ++Lead) {
        SCOPED_TRACE(Lead);
        Document.Clear();
        const String Letters(Lead, L'a');
        // With a Lead of 2 the text is "xaa  b c daa   e faa  k" and must become "xaa b c daa e
        // faa k ", the last space being the one a finished section ends in. The letters shift each
        // run to a different offset as Lead grows.
        const TSection* S = Build(L"x" + Letters + L"  b c d" + Letters + L"   e f" + Letters + L"  k");
        ASSERT_NE(S, nullptr);
        const String Folded = L"x" + Letters + L" b c d" + Letters + L" e f" + Letters + L" k ";
        EXPECT_EQ(TextOf(*S), Folded + L"/" + String(Folded.size(), L'y'));
    }
}

TEST_F(Sections, RemovedSpacesMoveRunsAndObjectsBack) {
    TSection* S = CreateNode<TSection>(&Document, nullptr, nullptr, nullptr, true).release();
    // All six characters share source position 10. Positions that do not rise by one cannot join
    // into a run, which the count at the end depends on.
    for (Char C : String(L"a    b")) S->AddChar(C, 10);
    S->Fonts.Add(new TFontObj(S, nullptr, S->Len));  // a font change before the picture
    TSizeableObj* Image = S->AddImage(nullptr, &Document, 20, nullptr);
    S->AddChar(L'c', 30);
    Document.Add(S, 0);
    EXPECT_EQ(TextOf(*S), L"a b@c /yyyyyy");
    // The picture and the font change were both made at position 6. Folding four spaces into one
    // takes out three characters before them, so both must end up at 3, or the font would switch
    // at the wrong letter.
    EXPECT_EQ(Image->StartCurs, 3);
    ASSERT_EQ(S->Fonts.Count(), 2);
    EXPECT_EQ(S->Fonts.GetFont(1)->Pos, 3);
    // Source positions 10, 10, 10, 20, 30: a run for each, the final space
    // continuing the last.
    EXPECT_EQ(S->IndexRuns().size(), 5u);
}

// Sections made one after the other fill the source positions' buffer the
// section before gave back when it was finished or given up: each starts
// it empty and keeps its own positions.
TEST_F(Sections, SectionsInTurnKeepTheirOwnSourcePositions) {
    // The final space of a finished section takes the position after its last character, so "ab"
    // from 10 ends with 12. The third text is blank and is given up between two that are kept, so
    // the buffer has to come back on that path as well.
    const struct {
        const wchar_t* Text;
        int32_t FirstIndex;
        std::vector<int32_t> Finished;  // empty: the section is given up
    } Cases[] = {
        {L"ab", 10, {10, 11, 12}}, {L"xyz", 50, {50, 51, 52, 53}}, {L"  ", 70, {}}, {L"q", 90, {90, 91}}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.FirstIndex);
        TSection* S = CreateNode<TSection>(&Document, nullptr, nullptr, nullptr, true).release();
        std::vector<int32_t> Building;
        for (const Char* P = C.Text; *P; ++P) {
            Building.push_back(C.FirstIndex + static_cast<int32_t>(P - C.Text));
            S->AddChar(*P, Building.back());
        }
        EXPECT_EQ(S->SourceIndices(), Building);
        // Add finishes the section, and sets S to nullptr if it gives the section up.
        Document.Add(S, 0);
        if (C.Finished.empty()) {
            EXPECT_EQ(S, nullptr);
        } else {
            EXPECT_EQ(S->SourceIndices(), C.Finished);
        }
        // The buffer came back without its contents but with its memory: an empty vector with
        // capacity left, ready for the next section to fill.
        EXPECT_TRUE(Document.SpareSourcePositions.empty());
        EXPECT_GT(Document.SpareSourcePositions.capacity(), 0u);
    }
}

// A section takes its justification and word breaking from the words of
// its properties; other words, prefixes and longer words leave the defaults.
TEST_F(Sections, TextAlignAndWordWrapComeFromTheirWords) {
    // A word must match as a whole: "righ" and "centers" leave the text at the left, and "break"
    // and "break-words" leave word breaking off.
    const struct {
        const wchar_t* TextAlign;
        const wchar_t* WordWrap;
        ThtJustify Justify;
        bool BreakWord;
    } Cases[] = {{L"right", L"break-word", Right, true}, {L"center", L"normal", Centered, false},
                 {L"justify", L"", FullJustify, false},  {L"left", L"break-words", Left, false},
                 {L"", L"break", Left, false},           {L"righ", L"", Left, false},
                 {L"centers", L"", Left, false}};
    for (const auto& C : Cases) {
        TProperties Prop(false, 96);
        Prop.Assign(Variant(String(C.TextAlign)), TextAlign);
        Prop.Assign(Variant(String(C.WordWrap)), WordWrap);
        // The section reads its properties while it is made, so it can be checked without being
        // added to the document.
        const auto S = CreateNode<TSection>(&Document, nullptr, &Prop, nullptr, true);
        EXPECT_EQ(S->Justify, C.Justify) << C.TextAlign;
        EXPECT_EQ(S->BreakWord, C.BreakWord) << C.WordWrap;
    }
}

// A section added to a cell as any node is still a section: its white
// space is processed, and a blank one is given up.
TEST_F(Sections, ASectionAddedAsANodeIsFinishedOrGivenUp) {
    const struct {
        const wchar_t* Text;
        const wchar_t* Kept;  // nullptr: given up
    } Cases[] = {{L"  a  b ", L"a b "}, {L"   ", nullptr}};
    for (const auto& C : Cases) {
        Document.Clear();
        TSection* S = CreateNode<TSection>(&Document, nullptr, nullptr, nullptr, true).release();
        for (const Char* P = C.Text; *P; ++P) S->AddChar(*P, static_cast<int32_t>(P - C.Text));
        // The cast makes a temporary pointer of the base type, so S itself is not cleared when the
        // section is given up. After this call S must not be used; the test goes through Document
        // instead.
        Document.Add(static_cast<TSectionBase*>(S), 0);
        ASSERT_EQ(Document.Count(), C.Kept ? 1 : 0) << C.Text;
        if (C.Kept) {
            EXPECT_EQ(static_cast<const TSection*>(Document[0])->Text(), C.Kept);
        }
    }
}

// Positions count from 1, so in "ab" the valid ones are 1 and 2, and removing 2 takes the b. A
// refused call must leave the text and its break entries as they were. The section was never
// finished, so it has no final space.
TEST_F(Sections, RemovingACharacterOutsideTheTextIsAListError) {
    TSection* S = CreateNode<TSection>(&Document, nullptr, nullptr, nullptr, true).release();
    for (Char C : String(L"ab")) S->AddChar(C, 10);
    for (int32_t I : {0, 3, -1})
        EXPECT_THROW(S->RemoveChar(I), EListError) << I;
    EXPECT_EQ(TextOf(*S), L"ab/yy");
    S->RemoveChar(2);
    EXPECT_EQ(TextOf(*S), L"a/y");
    // The section was never added to the document, so the test still owns it.
    delete S;
}

TEST_F(Sections, SmallCapsSwitchFontsAtLowerCaseLetters) {
    auto Defaults = std::make_unique<TProperties>(false, 96);
    // The bottom entry of the stack, on which the SPAN is pushed next; these two are the entries
    // that must be left at the end.
    Document.FPropStack.Add(std::move(Defaults));
    TProperties Style(false, 96);
    Style.AddPropertyByName(L"font-variant", L"small-caps", false);
    Document.FPropStack.PushNewProp(SpanSy, &Style, nullptr, String());
    TSection* S = CreateNode<TSection>(&Document, nullptr, Document.FPropStack.Last(), nullptr, true).release();
    TTokenObj T;
    for (Char C : String(L"Ab1c")) T.AddUnicodeChar(C, 0);
    // The capital A stays in the first font. The b starts a smaller one at 1, which also covers
    // the digit and the c, since a digit does not switch back. The entry at 4 lies behind the last
    // character and restores the first font for whatever follows.
    S->AddTokenObj(T);
    EXPECT_EQ(S->Text(), L"AB1C");
    String Starts;
    for (int32_t I = 0; I < S->Fonts.Count(); ++I) Starts += IntToStr(S->Fonts.GetFont(I)->Pos) + L" ";
    EXPECT_EQ(Starts, L"0 1 4 ");
    EXPECT_EQ(Document.FPropStack.Count(), 2);  // SMALL was closed again
    delete S;
}

// ---- Width range ------------------------------------------------------------------------

TEST_F(Sections, WidthRanges) {
    // Min is the widest piece that cannot be broken, Max the width without wrapping; the final
    // space counts in neither. "abcd~efg" has a Min of 50, four letters and the hyphen a break
    // would show, but a Max of 70 because an unbroken line shows no hyphen. "abcdef|ab" gives 60 +
    // 20 = 80. For "ab < cd" the text of 50 is added to the float's 30, and the float alone sets
    // Min.
    const struct {
        const char* Name;
        const wchar_t* Text;
        ThtWhiteSpaceStyle WS;
        bool BreakWord;
        int32_t Min, Max;
    } Cases[] = {
        {"the widest word", L"ab abcd abc", wsNormal, false, 40, 110},
        {"a hyphen stays with its word", L"abc-defgh", wsNormal, false, 50, 90},
        {"a hyphen before a digit offers no break", L"123-4567", wsNormal, false, 80, 80},
        {"a soft hyphen counts with a hyphen", L"abcd~efg", wsNormal, false, 50, 70},
        {"break-word: the widest character", L"aw abc", wsNormal, true, 15, 65},
        {"a BR: the longer piece and the last one added", L"abcdef|ab", wsNormal, false, 60, 80},
        {"nowrap: Min is Max", L"ab cd", wsNoWrap, false, 50, 50},
        {"a float adds its width", L"ab < cd", wsNormal, false, 30, 30 + 50},
    };
    for (const auto& C : Cases) {
        Document.Clear();
        TSection* S = Build(C.Text, C.WS, C.BreakWord);
        int32_t Min, Max;
        S->MinMaxWidth(&Canvas, Min, Max, 500, 500);
        EXPECT_EQ(Min, C.Min) << C.Name;
        EXPECT_EQ(Max, C.Max) << C.Name;
    }
}

TEST_F(Sections, AnUnwrappedMinimumIsHeldAt100000) {
    // Without wrapping Min would equal Max, 12000 * 10 = 120000, but Min is held at 100000 while
    // Max is left as it is.
    TSection* S = Build(String(12000, L'a'), wsNoWrap);
    int32_t Min, Max;
    S->MinMaxWidth(&Canvas, Min, Max, 500, 500);
    EXPECT_EQ(Max, 120000);  // all but the final space
    EXPECT_EQ(Min, 100000);
}

// ---- Line breaking ------------------------------------------------------------------------

TEST_F(Sections, LinesAtThreeWidths) {
    // A line reads as its first character + its count, then its measures. Spaces at a line's end
    // may hang over, so "123-4567" with its space fits in 80. A soft hyphen needs room for its
    // hyphen: 70 + 10 just fits 80. Beside text a picture of 30 stands on the baseline: the ascent
    // is 20 - 4 = 16, so 14 goes before the line, and the image height is 30 + 4 = 34. The float
    // leaves 70 for a word of 100, so a spacer of 50 leads past it.
    const struct {
        const char* Name;
        const wchar_t* Text;
        int32_t Width;
        const wchar_t* Expected;
    } Cases[] = {
        {"a word longer than the line overflows to its end", L"ab cdefghijklmn op", 100,
         L"line 0+3 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 100\n"
         L"line 3+13 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 100\n"
         L"line 16+3 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 100\n"},
        {"at 300 the same text is one line", L"ab cdefghijklmn op", 300,
         L"line 0+19 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 300\n"},
        {"a hyphen ends a line, a hyphen before a digit does not", L"abcde-fgh 123-4567", 80,
         L"line 0+6 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 80\n"
         L"line 6+4 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 80\n"
         L"line 10+9 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 80\n"},
        {"a slash offers no break: a path longer than the line overflows to its end", L"abcdefgh/ij", 50,
         L"line 0+12 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 50\n"},
        {"a soft hyphen ends its line with a hyphen", L"abcdefg~hij", 80,
         L"line 0+7 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 80 shy\n"
         L"line 7+4 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 80\n"},
        {"a BR ends a line", L"ab|cd", 32000,
         L"line 0+3 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 32000\n"
         L"line 3+3 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 32000\n"},
        {"every BR ends a line, after wrapped lines and right after another BR", L"ab cd ef|gh||ij kl", 50,
         L"line 0+6 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 50\n"
         L"line 6+3 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 50\n"
         L"line 9+3 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 50\n"
         L"line 12+1 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 50\n"
         L"line 13+6 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 50\n"},
        {"a picture alone raises the space before", L"@", 300,
         L"line 0+2 ht 0 desc 0 before 30 after 0 img 30 indent 0 width 300\n"},
        {"a picture beside text: its height less the ascent", L"ab @", 300,
         L"line 0+5 ht 20 desc 4 before 14 after 0 img 34 indent 0 width 300\n"},
        {"text beside a float narrows, then a spacer, then below", L"<abcdefghij", 100,
         L"line 0+1 ht 0 desc 0 before 0 after 0 img 50 indent 30 width 70\n"
         L"line 1+0 ht 50 desc 0 before 0 after 0 img 0 indent 0 width 0\n"
         L"line 1+11 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 100\n"},
    };
    for (const auto& C : Cases) {
        Document.Clear();
        Build(C.Text);
        EXPECT_EQ(Layout(C.Width), String(C.Expected)) << C.Name;
    }
}

// A line height of 15 against a font of 20 leaves -5; halving truncates toward zero, so -2 goes
// before and the remaining -3 after. Extra height is not split: with 26 all 6 pixels go before the
// line.
TEST_F(Sections, NegativeLeadingIsSplitWithTheHalfBeforeTruncated) {
    TSection* S = Build(L"ab");
    // The line height is read at layout, so it can be changed on a finished section as long as
    // Layout follows.
    S->LineHeight = 15;  // 5 less than the font
    EXPECT_EQ(Layout(300), L"line 0+3 ht 20 desc 4 before -2 after -3 img 15 indent 0 width 300\n");
    S->LineHeight = 26;
    EXPECT_EQ(Layout(300), L"line 0+3 ht 20 desc 4 before 6 after 0 img 26 indent 0 width 300\n");
}

// "ab cd" takes 50 of the 60 pixels once its trailing space is left out, so 10 pixels are spread
// over the 1 remaining space. The second line ends the section and stays as it is.
TEST_F(Sections, FullJustificationSpreadsAllButTheLastLine) {
    TSection* S = Build(L"ab cd ef gh");
    S->Justify = FullJustify;
    EXPECT_EQ(Layout(60), L"line 0+6 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 60 justify 10 over 1\n"
                          L"line 6+6 ht 20 desc 4 before 0 after 0 img 20 indent 0 width 60\n");
}

TEST_F(Sections, LayoutAdvancesTheCursorAndReportsHeightAndWidth) {
    TSection* S = Build(L"ab cd");
    int32_t Scroll = 0, Curs = 7, MaxWidth = 0;
    TIndentManager IMgr;
    // The indent manager must span the same 40 pixels that are passed to DrawLogic1 as the width,
    // since it answers how much of that width is free at a given height.
    IMgr.Init(0, 40);
    // "ab cd" needs 50 pixels and gets 40, so it breaks into two lines of 20. The height is 40,
    // the content starting at 100 ends at 140, and the cursor moves from 7 by the section's 6
    // characters, the final space included.
    const int32_t H = S->DrawLogic1(&Canvas, 0, 100, 0, 0, 40, 0, 0, IMgr, MaxWidth, Curs);
    EXPECT_EQ(H, 40);
    EXPECT_EQ(Curs, 7 + S->Len);
    EXPECT_EQ(S->ContentBot, 140);
    EXPECT_EQ(S->TextWidth, 20);
    (void)Scroll;
}

// A table lays each cell out once to measure its row and again to place
// it: where nothing beside a section can differ, its lines only move the
// second time, and wherever it goes its lines are what breaking them anew
// there makes.
TEST_F(Sections, ASectionLaidOutAgainInOnePassIsWhereBreakingAnewPutsIt) {
    const struct {
        const char* Name;
        const wchar_t* Text;
        bool Float;      // a left float of 50 beside the second line the first time
        int32_t Width2;  // the width the second time, 100 the first
        bool Moved;      // the second time measured nothing
    } Cases[] = {
        {"lower at the same width: moved", L"ab cd ef gh ij kl mn op", false, 100, true},
        {"at another width: broken anew", L"ab cd ef gh ij kl mn op", false, 60, false},
        {"beside a float the first time: broken anew", L"ab cd ef gh ij kl mn op", true, 100, false},
        {"with a picture: broken anew", L"ab @ cd ef gh ij kl", false, 100, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Document.Clear();
        TSection* S = Build(C.Text);
        struct TPlaced {
            int32_t Height, Curs, MaxWidth;
            String Dump;
        };
        // Each call gets a fresh indent manager, so a float from an earlier layout cannot reach a
        // later one. The results are copied out because the next call overwrites the section's
        // lines.
        const auto LayOutAt = [&](int32_t Y, int32_t Width, bool Float) {
            TIndentManager IMgr;
            IMgr.Init(0, Width);
            IMgr.CurrentID = &Document;  // the cell being laid out, as its layout sets it
            // The float spans 40 pixels from the top of the second line, so it narrows lines that
            // the later layout, without it, has at full width.
            if (Float) IMgr.AddLeft(Y + 20, Y + 60, 50);
            TPlaced Placed{0, 9, 0, {}};
            Placed.Height = S->DrawLogic1(&Canvas, 0, Y, 0, 0, Width, 0, 0, IMgr, Placed.MaxWidth, Placed.Curs);
            // The section's own lines and place; its objects place themselves.
            String Dump;
            S->Dump(0, Dump);
            for (const String& Line : SplitLines(Dump))
                if (Line.rfind(L"  T", 0) != 0) Placed.Dump += Line + L"\n";
            return Placed;
        };
        ++Document.CycleNumber;
        LayOutAt(0, 100, C.Float);
        const int32_t Measured = Canvas.Measures;
        // This runs in the same cycle as the first layout, which is what allows the section to
        // keep its lines and shift them by 150. If nothing was measured, they were moved.
        const TPlaced Again = LayOutAt(150, C.Width2, false);
        EXPECT_EQ(Canvas.Measures == Measured, C.Moved);
        // A new cycle rules out reuse, so the layout that follows is the reference: same place and
        // width, lines certainly broken anew.
        ++Document.CycleNumber;
        const TPlaced Anew = LayOutAt(150, C.Width2, false);
        EXPECT_EQ(Again.Dump, Anew.Dump);
        EXPECT_EQ(Again.Height, Anew.Height);
        EXPECT_EQ(Again.Curs, Anew.Curs);
        EXPECT_EQ(Again.MaxWidth, Anew.MaxWidth);
    }
}

// A picture of 300 in a width of 100 is cut to 100 only when the cell holding the section hides
// overflow. A table cell answers from its own properties and not from its table's, which the last
// case shows by putting a showing cell into a hiding table. The cut must reach the picture, the
// reported maximum width and the drawing rectangle alike.
TEST_F(Sections, HiddenOverflowCutsObjectsToTheWidthTheCellDecides) {
    auto Block = CreateNode<TBlock>(&Document, nullptr, nullptr);
    Block->HideOverflow = true;
    auto Table = CreateNode<TTableBlock>(&Document, nullptr, nullptr);
    Table->HideOverflow = true;
    TProperties Hidden(false, 96);
    Hidden.AddPropertyByName(L"overflow", L"hidden", false);
    TProperties Visible(false, 96);
    // The cells are built with the table as their owner. Locals are destroyed in reverse order, so
    // declaring them after Table makes them go first.
    TCellObj HidingCell(Table.get(), aNone, nullptr, &Hidden);
    TCellObj ShowingCell(Table.get(), aNone, nullptr, &Visible);
    const struct {
        const char* Name;
        TCellBasic* Cell;
        bool Cut;
    } Cases[] = {
        {"the document's cell shows it", &Document, false},
        {"a block that hides overflow", Block->MyCell.get(), true},
        {"a table cell that hides overflow", HidingCell.Cell(), true},
        {"a table cell that shows it, in a table that hides", ShowingCell.Cell(), false},
    };
    for (const auto& C : Cases) {
        auto S = CreateNode<TSection>(C.Cell, nullptr, nullptr, nullptr, true);
        S->AddChar(L'a', 0);
        TSizeableObj* Picture = S->AddImage(nullptr, C.Cell, 1, nullptr);
        Picture->SetClientWidth(300);
        Picture->SetClientHeight(30);
        Picture->ClientSizeKnown = true;
        // Nothing adds this section to a cell, which would finish its text, so that step is done
        // by hand before the layout.
        S->ProcessText(0);
        TIndentManager IMgr;
        IMgr.Init(0, 100);
        int32_t MaxWidth = 0, Curs = 0;
        S->DrawLogic1(&Canvas, 0, 0, 0, 0, 100, 0, 0, IMgr, MaxWidth, Curs);
        EXPECT_EQ(Picture->ClientWidth(), C.Cut ? 100 : 300) << C.Name;
        EXPECT_EQ(MaxWidth, C.Cut ? 100 : 300) << C.Name;
        EXPECT_EQ(S->DrawRect.right, C.Cut ? 100 : 300) << C.Name;
    }
}

// ---- Measuring ------------------------------------------------------------------------------

TEST_F(Sections, FindCountThatFitsMeasuresAgainAfterARelayout) {
    // At 15 pixels a "w", 60 holds 4; at 20 it holds 3. An answer remembered from before the
    // relayout would still be 4. The last call shows that the count passed in is the upper limit
    // even when more would fit.
    TSection* S = Build(L"wwwwwwww");
    EXPECT_EQ(S->FindCountThatFits(&Canvas, 60, 0, 8), 4);
    Canvas.Wide = 20;  // the same section and width, laid out in another font
    Layout(300);
    EXPECT_EQ(S->FindCountThatFits(&Canvas, 60, 0, 8), 3);
    EXPECT_EQ(S->FindCountThatFits(&Canvas, 60, 0, 2), 2);
}

TEST_F(Sections, ASurrogatePairIsMeasuredBrokenAndSelectedAsOneCharacter) {
    // Five characters beyond U+FFFF, each a pair of units 10 pixels wide.
    String Text;
    // The first unit is the high half and the second the low half of a pair, so the text has 10
    // units and is 100 pixels wide.
    for (int32_t I = 0; I < 5; ++I) Text += {static_cast<Char>(0xD83D), static_cast<Char>(0xDE00 + I)};
    TSection* S = Build(Text);
    // The canvas fits the units one by one; half a pair never fits.
    EXPECT_EQ(S->FindCountThatFits(&Canvas, 19, 0, S->Len), 0);
    // Three units fit into 39 pixels, but the third is the first half of a pair, so the count goes
    // back to 2. In the same way the single unit that fits into 19 gives 0.
    EXPECT_EQ(S->FindCountThatFits(&Canvas, 39, 0, S->Len), 2);
    // A width of 1 is narrower than a pair, while 30 and 50 end in the middle of one, so a break
    // by units alone would split pairs in each case.
    for (const int32_t Width : {1, 30, 50}) {
        Layout(Width);
        ASSERT_GT(S->Lines.Count(), 0);
        for (int32_t I = 0; I < S->Lines.Count(); ++I)
            EXPECT_FALSE(S->PairAt(S->Lines[I]->Start - 1)) << "line " << I << " at " << Width << " pixels";
    }
    // Every point of the first line puts the caret before or after a pair.
    Layout(100);
    // At 100 pixels the whole text is on one line. The position must be even at every x, and the
    // reported caret x must be that of the same position, 10 pixels per unit.
    for (int32_t X = 0; X <= 100; ++X) {
        int32_t XR = 0, YR = 0, CaretHt = 0;
        bool Intext = false;
        const int32_t Pos = S->FindCursor(&Canvas, X, S->ContentTop + 1, XR, YR, CaretHt, Intext);
        EXPECT_EQ(Pos % 2, 0) << "at x " << X;
        EXPECT_EQ(XR, Pos * 10) << "at x " << X;
    }
}

// A canvas kept across fonts measures in the one selected last, as a fresh
// canvas measures in it, however the sizes and styles follow each other.
TEST(MeasuringCanvas, MeasuresInTheFontSelectedLast) {
    // The sequence changes the size alone, goes back, changes the style alone, then both, and
    // returns to the first font, so a selection wrongly kept or wrongly skipped would show in some
    // step.
    const struct {
        int32_t Size;
        bool Bold;
    } Fonts[] = {{10, false}, {20, false}, {10, false}, {10, true}, {20, true}, {10, false}};
    const String Text = L"Wide words";
    const std::unique_ptr<ThtMeasuringCanvas> Kept = CreateMeasuringCanvas();
    for (const auto& F : Fonts) {
        ThtFontInfo Info;
        Info.iName = L"Arial";
        Info.iSize = F.Size;
        if (F.Bold) Info.iStyle.Include(fsBold);
        Info.iCharExtra = Variant(String(L"normal"));
        const std::unique_ptr<ThtFont> Font = FontCacheInstance().GetFontLike(Info, DefaultPixelsPerInch);
        // A new canvas has had no font selected before, so its answer cannot depend on the order.
        // The widths of a real font may differ between machines, which is why the two canvases are
        // compared with each other and not with fixed numbers.
        const std::unique_ptr<ThtMeasuringCanvas> Fresh = CreateMeasuringCanvas();
        Kept->SelectFont(*Font);
        Fresh->SelectFont(*Font);
        const TSize Measured = Kept->TextExtent(Text.data(), static_cast<int32_t>(Text.size()));
        const TSize Expected = Fresh->TextExtent(Text.data(), static_cast<int32_t>(Text.size()));
        EXPECT_EQ(Measured.cx, Expected.cx) << F.Size << (F.Bold ? " bold" : "");
        EXPECT_EQ(Measured.cy, Expected.cy) << F.Size << (F.Bold ? " bold" : "");
    }
}

// The text "ab @" gives 30 for its three characters and 30 for the picture, 60 in all, and the
// taller picture sets the height of 30. When trailing spaces are left out, "ab " measures 20, and
// a range made of the space alone measures 0.
TEST_F(Sections, FindTextSizeWithoutTrailingSpacesAndBreaks) {
    TSection* S = Build(L"ab @");
    EXPECT_EQ(S->FindTextSize(&Canvas, 0, 4, false).cx, 60);
    EXPECT_EQ(S->FindTextSize(&Canvas, 0, 4, false).cy, 30);
    EXPECT_EQ(S->FindTextSize(&Canvas, 0, 3, true).cx, 20);
    EXPECT_EQ(S->FindTextSize(&Canvas, 2, 1, true).cx, 0);
}

}  // namespace
