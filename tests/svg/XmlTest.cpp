// The SVG document parser: trees of small documents, byte-order marks and
// UTF-16, the DOCTYPE and its entities, class styles, character references,
// and documents that are refused.
#include <gtest/gtest.h>

#include <string>

#include "svg/Xml.h"
#include "tests/svg/XmlDump.h"

namespace {

// Gives each outcome its own string: "refused" when the load returns false, "no tree" when it
// succeeds without finding a root, and otherwise the dump. Going through a stream hands the parser
// raw bytes, so byte-order marks and UTF-16 reach it undecoded.
UTF8String TreeOf(const std::string& Document) {
    TMemoryStream Stream;
    // The length is passed explicitly because UTF-16 documents hold zero bytes, which would cut a
    // C string short. The stream is left positioned at its end, so the results rely on
    // LoadFromStream reading from the start.
    Stream.WriteBuffer(Document.data(), int64_t(Document.size()));
    TSvgParser Parser;
    if (!Parser.LoadFromStream(&Stream)) return "refused";
    return DumpSvgTree(Parser);
}

// Attributes that come from rules are appended and repeats are kept: in the style-order case fill
// appears three times, red from .c, blue from #i and green from the style attribute, in that
// order. In the mismatched case </b> closes g, "b>c" becomes text of svg, and the </g> after it
// closes svg, which is why h is missing from the tree.
TEST(SvgXml, TreesOfSmallDocuments) {
    // In the references case c expands to "red", since &#100; is d, and w to "red&". The id is
    // then A, B, <, "red&", followed by the unknown &bogus;, the malformed &#xZZ; and the lone &
    // as they were written.
    struct Case {
        const char* Name;
        const char* Document;
        const char* Tree;
    } Cases[] = {
        {"names lowered, attribute names as written", R"(<SVG Width="10" height = ' 5 '><G/></SVG>)",
         "<svg>\n  Width=10\n  height=5\n  <g/>\n"},
        {"xml: prefix dropped from lower-case x only", R"(<svg xml:space="preserve" XML:lang="en"/>)",
         "<svg/>\n  space=preserve\n  XML:lang=en\n"},
        {"text runs in order with child elements", "<svg><text>Hello <tspan>big</tspan> world</text></svg>",
         "<svg>\n  <text>\n    <>\n      \"Hello \"\n    <tspan>\n      <>\n        \"big\"\n"
         "    <>\n      \" world\"\n"},
        {"textPath keeps its run as text", "<svg><textPath> on path</textPath></svg>",
         "<svg>\n  <textpath>\n    \" on path\"\n"},
        {"attributes, then type, class and id rules, then the style attribute",
         "<svg><style>rect{opacity:.5} .c { fill: red } #i { fill: blue } .c { stroke: black; }</style>"
         R"(<rect class="c" style="fill:green" id="i"/></svg>)",
         "<svg>\n  <style>\n    \"rect{opacity:.5} .c { fill: red } #i { fill: blue } .c { stroke: black; }\"\n"
         "  <rect/>\n    class=c\n    style=fill:green\n    id=i\n    opacity=.5\n    fill=red\n    stroke=black\n"
         "    fill=blue\n    fill=green\n"},
        {"every style element reaches every element",
         R"(<svg><style>.a{fill:red}</style><g class="a"/><style>.b{fill:blue}</style><g class="A b"/></svg>)",
         "<svg>\n  <style>\n    \".a{fill:red}\"\n  <g/>\n    class=a\n    fill=red\n"
         "  <style>\n    \".b{fill:blue}\"\n  <g/>\n    class=A b\n    fill=red\n    fill=blue\n"},
        {"references in attribute values",
         "<!DOCTYPE svg [<!ENTITY c \"re&#100;\"><!ENTITY w \"&c;&amp;\">]>"
         R"(<svg fill="&c;" id="&#x41;&#66;&lt;&w;&bogus;&#xZZ;&"/>)",
         "<svg/>\n  fill=red\n  id=AB<red&&bogus;&#xZZ;&\n"},
        {"comments in style values", R"(<svg style="fill: /* x; y */ red; stroke:blue /*z*/"/>)",
         "<svg/>\n  style=fill: /* x; y */ red; stroke:blue /*z*/\n  fill=red\n  stroke=blue\n"},
        {"a type joined to a class ends the style text",
         R"(<svg><style>.x{fill:red} rect.y{fill:blue} .z{fill:green}</style><g class="x y z"/></svg>)",
         "<svg>\n  <style>\n    \".x{fill:red} rect.y{fill:blue} .z{fill:green}\"\n  <g/>\n    class=x y z\n"
         "    fill=red\n"},
        {"a CDATA style", R"(<svg><style><![CDATA[ .k, .j {fill:red} ]]></style><g class="j"/></svg>)",
         "<svg>\n  <style>\n    \"<![CDATA[ .k, .j {fill:red} \"\n  <g/>\n    class=j\n    fill=red\n"},
        {"style declarations up to the first malformed one",
         R"(<svg style="fill: red ; /*c*/ stroke :blue;opacity:;x:1; 9bad: 2; late: 3"/>)",
         "<svg/>\n  style=fill: red ; /*c*/ stroke :blue;opacity:;x:1; 9bad: 2; late: 3\n  fill=red\n"
         "  stroke=blue\n  opacity=;x:1\n"},
        {"comments, CDATA and other <! constructs",
         "<svg><g><!-- <g/> --><![CDATA[a<b]]></g><text><![CDATA[x]]></text><desc><!foo>x</desc></svg>",
         "<svg>\n  <g>\n    \"<![CDATA[a<b\"\n  <text>\n    \"<![CDATA[x\"\n  <desc>\n    \"<!foo>x\"\n"},
        {"a mismatched end tag becomes the parent's text", "<svg><g>a</b>c</g><h/></svg>",
         "<svg>\n  \"b>c\"\n  <g>\n    \"a\"\n"},
        {"an unquoted attribute ends the document", R"(<svg><g a="1"/><g b=2/><g c="3"/></svg>)",
         "<svg>\n  <g/>\n    a=1\n  <g>\n"},
        {"a slash without > leaves the grandparent reading", R"(<svg><g><a x="1"/x><b/></g><c/></svg>)",
         "<svg>\n  \"x>\"\n  <g>\n    <a>\n      x=1\n  <b/>\n"},
        {"a stray > ends only its element", "<svg><g>a > b</g><g>>x<c/></g></svg>",
         "<svg>\n  \"x\"\n  <g>\n    \"a > b\"\n  <g>\n  <c/>\n"},
        {"what comes before the root is skipped", "junk <!-- <svg id=\"c\"/> --><svg id=\"real\"/>",
         "<svg/>\n  id=c\n"},
        {"an XML declaration", "<?xml version=\"1.0\"?>\n<svg/>", "<svg/>\n"},
        {"an XML declaration without ?>", "<?xml version=\"1.0\"\n<svg/>", "no tree"},
        {"a DOCTYPE whose last word touches >", "<!DOCTYPE svg>\n<svg/>", "no tree"},
        {"a DOCTYPE with a blank before >", "<!DOCTYPE svg >\n<svg/>", "<svg/>\n"},
        {"a DOCTYPE ending in a quoted identifier",
         "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">"
         "<svg/>",
         "<svg/>\n"},
        {"entities insert their markup; undeclared ones stay text",
         "<!DOCTYPE svg [\n<!ENTITY a \"<g id='1'/>\">\n  <!ENTITY B '<rect/>'>\n]>\n<svg>&a;&b;&c;</svg>",
         "<svg>\n  \"&c;\"\n  <g/>\n    id=1\n  <rect/>\n"},
        {"entities expanding into entities",
         "<!DOCTYPE svg [<!ENTITY a \"<g/>\"><!ENTITY two \"&a;&a;\">]><svg>&two;</svg>", "<svg>\n  <g/>\n  <g/>\n"},
        {"an entity's text run in a text element",
         "<!DOCTYPE svg [<!ENTITY t \"a text longer than sixteen bytes\">]><svg><text>&t;</text></svg>",
         "<svg>\n  <text>\n    <>\n      \"a text longer than sixteen bytes\"\n"},
        {"the first declaration of a name counts",
         "<!DOCTYPE svg [<!ENTITY a \"<g/>\"><!ENTITY A \"<rect/>\">]><svg>&A;</svg>", "<svg>\n  <g/>\n"},
        {"a parameter entity ends the subset", "<!DOCTYPE svg [<!ENTITY % p \"x\"><!ENTITY a \"<g/>\">]><svg>&a;</svg>",
         "<svg>\n  \"&a;\"\n"},
        {"no root", "<g/>", "no tree"},
        {"an empty document", "", "no tree"},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the name tells
    // which one failed.
    for (const Case& K : Cases) EXPECT_EQ(TreeOf(K.Document), K.Tree) << K.Name;
}

// The text as UTF-16 behind its byte-order mark.
std::string Utf16(const std::u16string& Text, bool BigEndian) {
    std::string Out;
    // The mark goes through the same byte swap as the text, so it comes out as FF FE for
    // little-endian and FE FF for big-endian.
    for (char16_t Unit : u"\uFEFF" + Text) {
        const char Lo = char(Unit & 0xFF), Hi = char(Unit >> 8);
        Out += BigEndian ? Hi : Lo;
        Out += BigEndian ? Lo : Hi;
    }
    return Out;
}

// Holds for ASCII only: each char becomes one unit, so a multi-byte UTF-8 character would turn
// into several wrong units.
std::u16string Widened(const std::string& Ascii) { return std::u16string(Ascii.begin(), Ascii.end()); }

TEST(SvgXml, ByteOrderMarksAndUtf16) {
    const std::string Document =
        "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"<g/>\">]><svg width=\"1\">&a;</svg>";
    // The baseline without a mark: here the DOCTYPE is read and &a; becomes the g element, unlike
    // in the loads below.
    ASSERT_EQ(TreeOf(Document), "<svg>\n  width=1\n  <g/>\n");
    // Behind a mark the declaration and the DOCTYPE are skipped like other
    // bytes before the root, so the entity is not declared.
    const UTF8String WithMark = TreeOf("\xEF\xBB\xBF" + Document);
    EXPECT_EQ(WithMark, "<svg>\n  width=1\n  \"&a;\"\n");
    // Both UTF-16 orders are compared with the UTF-8 result, so the three encodings must give the
    // same tree.
    EXPECT_EQ(TreeOf(Utf16(Widened(Document), false)), WithMark);
    EXPECT_EQ(TreeOf(Utf16(Widened(Document), true)), WithMark);
    // Dropping the first two bytes removes the mark. Read as single bytes, the text has a zero
    // after each character, so "<svg" never occurs in a row and no root is found.
    EXPECT_EQ(TreeOf(Utf16(Widened(Document), false).substr(2)), "no tree");
    EXPECT_EQ(TreeOf("\xEF\xBB\xBF<svg/>"), "<svg/>\n");

    // UTF-16 text beyond ASCII arrives as UTF-8.
    EXPECT_EQ(TreeOf(Utf16(u"<svg>\u20AC</svg>", true)), "<svg>\n  \"\xE2\x82\xAC\"\n");

    TSvgParser Parser;
    ASSERT_TRUE(Parser.LoadFromString(L"<svg><desc>\u00e9t\u00e9</desc></svg>"));
    EXPECT_EQ(DumpSvgTree(Parser), "<svg>\n  <desc>\n    \"\xC3\xA9t\xC3\xA9\"\n");
}

TEST(SvgXml, DocumentsThatExpandOrNestWithoutEndAreRefused) {
    // Each level refers ten times to the one below, so e9 would grow to 64 * 10^9 bytes from a
    // document of under a kilobyte. The refusal has to come during expansion, not after it.
    std::string Bomb = "<!DOCTYPE svg [<!ENTITY e0 \"" + std::string(64, 'a') + "\">";
    for (int Level = 1; Level <= 9; ++Level) {
        std::string Refs;
        for (int I = 0; I < 10; ++I) Refs += "&e" + std::to_string(Level - 1) + ";";
        Bomb += "<!ENTITY e" + std::to_string(Level) + " \"" + Refs + "\">";
    }
    Bomb += "]><svg>&e9;</svg>";
    EXPECT_EQ(TreeOf(Bomb), "refused");
    // An entity that names itself has no finite expansion, so only a bound can end this load.
    EXPECT_EQ(TreeOf("<!DOCTYPE svg [<!ENTITY e \"&e;\">]><svg>&e;</svg>"), "refused");

    // A rule is stored once but added to every element that names it.
    std::string Rule;
    // One declaration is 47 bytes, so the rule is 11,750 bytes long and yields 250 attributes for
    // each match.
    for (int I = 0; I < 250; ++I) Rule += "stroke-dasharray:1 2 3 4 5 6 7 8 9 10 11 12 13;";
    std::string Classes;
    for (int I = 0; I < 400; ++I) Classes += "a ";
    // The class list names "a" 400 times, which would put 400 * 250 = 100,000 attributes on one
    // element. Repeated names count each time; merged into one they would give just the 250 that
    // load below.
    EXPECT_EQ(TreeOf("<svg><style>.a{" + Rule + "}</style><g class=\"" + Classes + "\"/></svg>"), "refused");
    TSvgParser Parser;
    ASSERT_TRUE(Parser.LoadFromString(UTF8Decode("<svg><style>g{" + Rule + "}</style><g/><g/></svg>")));
    // The children are the style element and the two g elements, so index 2 is the second g. It
    // must get all 250 attributes too: the first match does not use the rule up.
    ASSERT_EQ(Parser.svgTree->childs.size(), 3u);
    EXPECT_EQ(Parser.svgTree->childs[2]->AttribCount(), 250);

    std::string Deep = "<svg>";
    for (int I = 0; I < 100000; ++I) Deep += "<g>";
    EXPECT_EQ(TreeOf(Deep), "refused");
    // Modest use of both stays well within the bounds.
    std::string Nested = "<!DOCTYPE svg [<!ENTITY a \"<g/>\">]><svg>";
    // The g elements are never closed, so the load also shows that a document may end with
    // elements still open.
    for (int I = 0; I < 200; ++I) Nested += "<g>";
    for (int I = 0; I < 1000; ++I) Nested += "&a;";
    ASSERT_TRUE(Parser.LoadFromString(UTF8Decode(Nested)));
    // A borrowed pointer into the parser's tree, valid only until the next load replaces that
    // tree.
    const TXmlEl* Innermost = Parser.svgTree.get();
    for (int I = 0; I < 200; ++I) {
        // Has to be an ASSERT, since the next line indexes childs[0] and would read past an empty
        // list.
        ASSERT_EQ(Innermost->childs.size(), 1u);
        Innermost = Innermost->childs[0].get();
    }
    EXPECT_EQ(Innermost->childs.size(), 1000u);
}

// Claims 100 bytes but delivers none, so a loader that trusts Size without checking what was read
// would parse a buffer that was never filled.
class TBrokenStream : public TStream {
public:
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
    int64_t Size() override { return 100; }
    void SetSize(int64_t) override {}
};

// One parser is reused throughout, because the point is what a load leaves behind from the one
// before: tree, entities and class styles.
TEST(SvgXml, LoadingClearsTheLastDocumentAndReportsFailures) {
    TSvgParser Parser;
    ASSERT_TRUE(Parser.LoadFromString(L"<!DOCTYPE svg [<!ENTITY a \"x\">]><svg><style>.a{fill:red}</style></svg>"));
    // The entity was declared as "a" and is found as "A", since names are lowered before hashing.
    // These checks prove the state existed, without which the ones after the second load would
    // pass for nothing.
    ASSERT_NE(Parser.FindEntity(LowerNameHash("A")), nullptr);
    ASSERT_EQ(Parser.classStyles->GetStyle(".A"), "fill:red");
    ASSERT_TRUE(Parser.LoadFromString(L"<svg/>"));
    EXPECT_EQ(Parser.FindEntity(LowerNameHash("a")), nullptr);
    EXPECT_EQ(Parser.classStyles->GetStyle(".a"), "");
    // The new root has no attributes, so index 0 is already out of range and must throw.
    EXPECT_THROW(Parser.svgTree->GetAttrib(0), EListError);

    TBrokenStream Broken;
    EXPECT_FALSE(Parser.LoadFromStream(&Broken));
    // A failed load must also drop the previous tree, or a caller could go on using the old
    // document.
    EXPECT_EQ(Parser.svgTree, nullptr);
    // A document without a root still loads: the caller looks for the tree.
    EXPECT_TRUE(Parser.LoadFromString(L"no svg here"));
    EXPECT_EQ(Parser.svgTree, nullptr);
}

TEST(SvgXml, ClassStylesGrowAndAppend) {
    TClassStylesList List;
    EXPECT_EQ(List.GetStyle(".a"), "");
    // Room for 3 entries followed by 100 additions forces the list to grow; the lookups then check
    // that no entry was lost and that case is ignored.
    List.Preallocate(3);
    for (int I = 0; I < 100; ++I) List.AddAppendStyle(".s" + std::to_string(I), "fill:" + std::to_string(I));
    for (int I = 0; I < 100; ++I) EXPECT_EQ(List.GetStyle(".S" + std::to_string(I)), "fill:" + std::to_string(I)) << I;
    List.AddAppendStyle(".s5", "stroke:red");
    List.AddAppendStyle(".s5", "x:1");
    // Styles added under one selector are joined with a semicolon in the order they came.
    EXPECT_EQ(List.GetStyle(".s5"), "fill:5;stroke:red;x:1");
    List.AddAppendStyle(".e", "");
    List.AddAppendStyle(".e", "a:1");
    // An empty first style leaves no leading semicolon behind.
    EXPECT_EQ(List.GetStyle(".e"), "a:1");
    // The loop stopped at .s99, so this name is absent although .s10 is a prefix of it.
    EXPECT_EQ(List.GetStyle(".s100"), "");
    List.Clear();
    EXPECT_EQ(List.GetStyle(".s1"), "");
}

// A reference that cannot be decoded stays as written. &#x110000; is one past the last code point,
// and &#x100000041; would wrap to 0x41, the letter A, in 32 bits, so its unchanged text shows that
// overflow is caught. Names are case-sensitive: &amp; decodes but &Amp; does not.
TEST(SvgXml, DecodeXmlEntities) {
    struct Case {
        const char* Text;
        // A std::string rather than a char pointer, because &#; decodes to a single zero byte that
        // a C string could not hold.
        std::string Decoded;
    } Cases[] = {
        {"&#x41;&#65;", "AA"},
        {"a &amp; b", "a & b"},
        {"&Amp;", "&Amp;"},
        {"&#x4G;", "&#x4G;"},
        {"&#X41;", "&#X41;"},
        {"&#x110000;", "&#x110000;"},
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        {"&#99999999999999999999;", "&#99999999999999999999;"},
        {"&#x100000041;", "&#x100000041;"},
        {"&#6a5;", "&#6a5;"},
        {"&nbsp;&quot;&apos;&ast;&lt;&gt;", " \"'*<>"},
        {"&euro;&copy;&Alpha;&diams;", "\xE2\x82\xAC\xC2\xA9\xCE\x91\xE2\x99\xA6"},
        {"&Ccedil;&yuml;", "&Ccedil;&yuml;"},
        {"&#xE9;&#2047;&#x10348;", "\xC3\xA9\xDF\xBF\xF0\x90\x8D\x88"},
        {"&#;", std::string(1, '\0')},
        {"x & y", "x & y"},
        {"&lt;&gt", "<&gt"},
        {"& a &amp;", "& a &amp;"},
        {"", ""},
    };
    for (const Case& K : Cases) EXPECT_EQ(DecodeXmlEntities(K.Text), K.Decoded) << K.Text;
}

}  // namespace
