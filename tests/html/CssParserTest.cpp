// The CSS declaration reader: comments and line ends at the character
// level, names, values and "!important", the lower-casing, and the
// expansion of the shorthand properties.
#include <gtest/gtest.h>

#include "html/css/CssParser.h"

namespace {

// Reads one block of declarations and writes each long-hand it receives as
// "name=value" ("name=value!" when important), separated by "; ".
class TDeclarationDump : public THtmlStyleParser {
public:
    // Quirks mode is off unless a test asks for it; in this file only the font size default test
    // turns it on.
    explicit TDeclarationDump(bool Quirks = false) : THtmlStyleParser(Quirks) {}

    // Runs one block through the inherited reader, which hands its long-hands back through
    // AddDeclaration. Terminators lists the characters that end the block, and Base is the folder
    // or address that relative URLs are resolved against. With both left empty the block runs to
    // the end of the text or to a "<", and URLs stay as written.
    String Read(const String& Text, const String& Terminators = String(), const String& Base = String()) {
        TBuffer Buffer(Text, L"sheet.css", 1200);
        // The buffer lives only for this call, so Doc is set for the read and cleared before
        // returning.
        Doc = &Buffer;
        LinkPath = Base;
        // Emptied on each call, so one reader can serve several reads in a test without old
        // long-hands showing up in the next result.
        FDump.clear();
        // A "<" ends the block whatever Terminators holds: "width: x<y" gives x and stops there.
        ReadDeclarations(Terminators, L"<");
        Doc = nullptr;
        return FDump;
    }

    // The character the block stopped on.
    Char Stop() const { return LCh; }

protected:
    // Receives one long-hand per call, so the dump shows the order of a shorthand's expansion as
    // well as its values. The "!" follows the value directly: "color: red ! IMPORTANT" becomes
    // "color=red!".
    void AddDeclaration(const String& PropName, const String& PropValue, bool IsImportant) override {
        if (!FDump.empty()) FDump += L"; ";
        FDump += PropName + L"=" + PropValue + (IsImportant ? L"!" : L"");
    }

private:
    String FDump;
};

struct TDeclarationCase {
    const wchar_t* Text;
    const wchar_t* Expected;
};

// Comparing the whole dump also catches long-hands that should not appear. "border: red" fills in
// width and style for all four sides, while "border-top: 2px" adds a style but no colour.
TEST(CssDeclarations, TextGivesTheseLongHands) {
    // Some rows need tracing. The fifth border width is dropped, and with three padding values the
    // left side takes the second. Two weights in one font shorthand leave the first, bold, and a
    // font without a family gives nothing. Of "left top center" the last two words remain, with a
    // trailing blank. A string still open at a line end stops there, so 'a keeps its quote and b
    // is skipped up to the ";".
    const TDeclarationCase Cases[] = {
        // Comments, removed below every other reader.
        {L"/*/color: red", L"color=red"},
        {L"/* a */color:/**/red/* b */", L"color=red"},
        {L"font-family: \"A/*x*/B\"", L"font-family=A B"},
        {L"color: red/green", L"color=red/green"},
        // Names and separators.
        {L"color = Red", L"color=red"},
        {L"COLOR:red;;  width : 3px ;", L"color=red; width=3px"},
        {L"-moz-thing: 1; --custom: 2; 9x: 3; color: blue", L"-moz-thing=1; color=blue"},
        {L"color red; width: 2px", L"width=2px"},
        {L": red; width: 2px", L"width=2px"},
        // "!important".
        {L"color: red ! IMPORTANT; width: 1px", L"color=red!; width=1px"},
        {L"color: red !foo; width: 1px", L"color=red; width=1px"},
        {L"margin: 1px 2px !important", L"margin-top=1px!; margin-right=2px!; margin-bottom=1px!; margin-left=2px!"},
        // Line ends, brackets and quotes.
        {L"color: a\r\nb", L"color=a\nb"},
        {L"margin: 1px\n2px", L"margin-top=1px\n2px; margin-right=1px\n2px; margin-bottom=1px\n2px; "
                              L"margin-left=1px\n2px"},
        {L"background-image: url(a;b); color: red", L"background-image=url(a;b); color=red"},
        {L"font-family: 'a;b'; color: red", L"font-family=a;b; color=red"},
        {L"font-family: 'a\nb; color: red", L"font-family='a; color=red"},
        {L"x: (a; y: b; z) ; color: red", L"x=(a; y: b; z); color=red"},
        // Lower-casing outside quotes and parentheses only.
        {L"background-image: URL(Img/A.png)", L"background-image=url(Img/A.png)"},
        {L"color: RGB(10, 20, 30)", L"color=rgb(10, 20, 30)"},
        {L"font-family: \"Times New Roman\", Serif", L"font-family=\"Times New Roman\", serif"},
        {L"font-family: 'Courier New'", L"font-family=Courier New"},
        // The four sides.
        {L"margin: 1px", L"margin-top=1px; margin-right=1px; margin-bottom=1px; margin-left=1px"},
        {L"padding: 1px 2px 3px", L"padding-top=1px; padding-right=2px; padding-bottom=3px; padding-left=2px"},
        {L"border-width: 1px 2px 3px 4px 5px",
         L"border-top-width=1px; border-right-width=2px; border-bottom-width=3px; border-left-width=4px"},
        {L"border-style: dotted solid",
         L"border-top-style=dotted; border-right-style=solid; border-bottom-style=dotted; border-left-style=solid"},
        {L"margin: ; color: red", L"color=red"},
        // Borders.
        {L"border: red",
         L"border-top-color=red; border-top-width=medium; border-top-style=none; border-right-color=red; "
         L"border-right-width=medium; border-right-style=none; border-bottom-color=red; "
         L"border-bottom-width=medium; border-bottom-style=none; border-left-color=red; "
         L"border-left-width=medium; border-left-style=none"},
        {L"border-top: 2px", L"border-top-width=2px; border-top-style=none"},
        {L"border-left: Dashed rgb(1, 2, 3) thin",
         L"border-left-color=rgb(1, 2, 3); border-left-width=thin; border-left-style=dashed"},
        // Fonts.
        {L"font: bold 12px", L""},
        {L"font: 12px/1.5 Arial",
         L"font-style=normal; font-variant=normal; font-weight=normal; font-size=12px; line-height=1.5; "
         L"font-family=arial"},
        {L"font: italic small-caps bold 700 large \"My Font\",serif",
         L"font-style=italic; font-variant=small-caps; font-weight=bold; font-size=large; line-height=normal; "
         L"font-family=\"My Font\",serif"},
        // Backgrounds, lists and spacing.
        {L"background: #FF0000",
         L"background-color=#ff0000; background-image=none; background-repeat=repeat; "
         L"background-attachment=scroll; background-position=0% 0%"},
        {L"background: url(A.png) repeat-x left top center",
         L"background-color=transparent; background-image=url(A.png); background-repeat=repeat-x; "
         L"background-attachment=scroll; background-position=top center "},
        {L"list-style: square none inside", L"list-style-type=square; list-style-image=none"},
        {L"list-style: none url(B.gif)", L"list-style-type=none; list-style-image=url(B.gif)"},
        {L"border-spacing: 2px",
         L"thv-border-spacing-horz=2px; thv-border-spacing-vert=2px"},
        {L"border-spacing: 2px 3px 4px", L"thv-border-spacing-horz=2px; thv-border-spacing-vert=3px"},
        {L"border-spacing: ; color: red", L"color=red"},
        {L"list-style: url(a/b.gif) url('c/d.gif')", L"list-style-type=disc; list-style-image=url('c/d.gif')"},
    };
    for (const TDeclarationCase& Case : Cases) {
        // A new reader per row keeps the reading state of one text away from the next.
        TDeclarationDump Reader;
        EXPECT_EQ(Reader.Read(Case.Text), Case.Expected) << Case.Text;
    }
}

// A family alone is enough to expand the font shorthand. The missing size becomes "small" in
// quirks mode, and the other parts get their normal values.
TEST(CssDeclarations, FontSizeDefaultFollowsTheMode) {
    TDeclarationDump Reader(true);
    EXPECT_EQ(Reader.Read(L"font: Verdana"),
              L"font-style=normal; font-variant=normal; font-weight=normal; font-size=small; line-height=normal; "
              L"font-family=verdana");
}

TEST(CssDeclarations, ValueEndsOnTheTerminatorEvenInsideBrackets) {
    TDeclarationDump Reader;
    // The "}" ends the value and the block together, so the width after it is not read.
    EXPECT_EQ(Reader.Read(L"color: red} width: 1px", L"}"), L"color=red");
    EXPECT_EQ(Reader.Stop(), L'}');
    EXPECT_EQ(Reader.Read(L"color: red; width: x<y", L"}"), L"color=red; width=x");
    EXPECT_EQ(Reader.Stop(), L'<');
    // The value stops at the "}", the skip goes on while the "(" is open.
    EXPECT_EQ(Reader.Read(L"color: url(a}b); width: 1px", L"}"), L"color=url(a; width=1px");
    // Zero means the end of the text: the "}" inside the parenthesis ended the value but not the
    // block.
    EXPECT_EQ(Reader.Stop(), 0);
    // An unclosed parenthesis makes the skip run over "}" until it balances.
    EXPECT_EQ(Reader.Read(L"x y(}); color: red}", L"}"), L"color=red");
    // Here the parenthesis has been closed again, so the last "}" does end the block.
    EXPECT_EQ(Reader.Stop(), L'}');
}

TEST(CssDeclarations, OpenCommentRaisesNamingTheSheet) {
    TDeclarationDump Reader;
    try {
        Reader.Read(L"color: red /* never closed");
        // Reached only when Read returns normally; without this line a missing exception would let
        // the test pass.
        FAIL() << "no exception";
    } catch (const EParseError& E) {
        // The name at the end is the one Read gives its buffer, so the two have to change
        // together.
        EXPECT_EQ(E.Message, L"Unterminated comment in style file: sheet.css");
    }
}

struct TResolvedUrlCase {
    const wchar_t* Base;
    const wchar_t* Text;
    const wchar_t* Expected;
};

TEST(CssDeclarations, UrlsResolveAgainstTheSheetInShorthandsAndFamilies) {
    const TResolvedUrlCase Cases[] = {
        {L"C:\\site\\css", L"background: url(Img/A.png) no-repeat fixed 10px 20px",
         L"background-color=transparent; background-image=url(\"C:\\site\\css\\Img\\A.png\"); "
         L"background-repeat=no-repeat; background-attachment=fixed; background-position=10px 20px "},
        {L"C:\\site\\css", L"list-style: url('file:///D:/b.gif') circle",
         L"list-style-type=circle; list-style-image=url(\"D:\\b.gif\")"},
        {L"C:\\site\\css", L"font-family: url(F.ttf)", L"font-family=url(\"C:\\site\\css\\F.ttf\")"},
        {L"C:\\site\\css", L"background-image: url(Img/A.png)", L"background-image=url(Img/A.png)"},
        {L"http://host/css/", L"list-style: url(../b.gif)",
         L"list-style-type=disc; list-style-image=url(\"http://host/b.gif\")"},
        {L"http://host/css/", L"list-style: url(ftp://other/b.gif)",
         L"list-style-type=disc; list-style-image=url(\"ftp://other/b.gif\")"},
    };
    for (const TResolvedUrlCase& Case : Cases) {
        TDeclarationDump Reader;
        // The empty terminator list is passed only to reach the Base argument behind it.
        EXPECT_EQ(Reader.Read(Case.Text, String(), Case.Base), Case.Expected) << Case.Text;
    }
}

}  // namespace
