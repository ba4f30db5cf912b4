/*
 * Runs arbitrary bytes through the SVG parser and reports the first broken property as text, or an
 * empty string when all hold. FuzzSvgXml parses the bytes and walks the tree with CheckNode, which
 * passes attribute values to CheckValueParsers. The same parser then loads the stream again and
 * the two dumps are compared, and last CheckDrawing renders it with a reader of its own. One
 * stream serves every pass, so each load is preceded by a rewind.
 */
#include "XmlFuzz.h"

#include <cmath>

#include "svg/Reader.h"
#include "svg/Xml.h"
#include "tests/support/FontLoading.h"
#include "tests/svg/XmlDump.h"

namespace {

// The value parsers over one attribute value: none reads beyond the text or
// raises anything but its documented errors.
String CheckValueParsers(const UTF8String& Value) {
    // An arbitrary start value, so that a parse returning false can be seen to have left the
    // caller's colour alone.
    const TColor32 Before = 0x80123456;
    TColor32 Color = Before;
    if (!ParseColorText(Value, Color) && Color != Before) return L"a failed colour parse changed the colour";
    try {
        ParseTransformList(Value);
    } catch (const Exception& E) {
        if (E.Message != rsInvalidScale) return L"a transform list raised " + E.Message;
    }
    // An empty id passes too, because find places an empty string at position 0.
    if (Value.find(ExtractUrlId(Value)) == UTF8String::npos) return L"a url id is no part of its text";
    TSVGFontInfo Font;
    ParseFontShorthand(Value, Font);
    TMemoryStream Data;
    try {
        DecodeBase64Text(Value.data(), int32_t(Value.size()), &Data);
    } catch (const Exception& E) {
        if (E.Message != L"Corrupted MIME encoded text") return L"base64 decoding raised " + E.Message;
    }
    const char* C = Value.data();
    const char* End = C + Value.size();
    double Number;
    TUnitType Unit;
    // The loop ends only when a read fails, so it depends on each successful read moving C
    // forward. Infinity passes; only NaN is a failure.
    while (ParseNumberWithUnit(C, End, true, Number, Unit))
        if (std::isnan(Number)) return L"a number reads as NaN";
    if (C > End) return L"the number scanner ran beyond its text";
    if (Value.find('&') == UTF8String::npos && DecodeXmlEntities(Value) != Value)
        return L"decoding changed a text without references";
    return String();
}

// The document read and drawn into a small image, keeping its aspect or
// not as the input's length says (drawing costs the most of an input, so
// each is drawn once): the image never grows beyond the size asked for.
String CheckDrawing(TStream& Stream) {
    TSvgReader Reader;
    Stream.SetPosition(0);
    if (!Reader.LoadFromStream(&Stream)) return Reader.IsEmpty() ? String() : L"a failed load left a tree";
    {
        Reader.SetKeepAspectRatio(Stream.Size() % 2 == 0);
        TRaster32 Img(32, 24);
        try {
            Reader.DrawImage(&Img, true);
        } catch (const Exception& E) {
            if (E.Message != rsInvalidScale) return L"drawing raised " + E.Message;
        }
        if (Img.Width() > 32 || Img.Height() > 24) return L"drawing grew the image";
    }
    return String();
}

String CheckNode(const TXmlEl& Element) {
    // A hash of 0 is accepted for elements, while the attributes below get no such exception.
    if (Element.hash != 0 && Element.hash != LowerNameHash(Element.name)) return L"an element's hash is not its name's";
    for (char C : Element.name)
        if (C >= 'A' && C <= 'Z') return L"an element name keeps a capital";
    for (const auto& Attrib : Element.attribs) {
        if (Attrib->hash != LowerNameHash(Attrib->name)) return L"an attribute's hash is not its name's";
        const String Failed = CheckValueParsers(Attrib->value);
        if (!Failed.empty()) return Failed;
    }
    for (const auto& Child : Element.childs) {
        const String Failed = CheckNode(*Child);
        if (!Failed.empty()) return Failed;
    }
    return String();
}

}  // namespace

String FuzzSvgXml(const uint8_t* Data, size_t Size) {
    TMemoryStream Stream;
    Stream.WriteBuffer(Data, int64_t(Size));
    Stream.SetPosition(0);
    TSvgParser Parser;
    // A refusal is a normal outcome and ends the run here, before any drawing.
    if (!Parser.LoadFromStream(&Stream)) return Parser.svgTree ? L"a refused document left a tree" : String();
    if (Parser.svgTree) {
        const String Failed = CheckNode(*Parser.svgTree);
        if (!Failed.empty()) return Failed;
    }
    // Taken before the second load, which reuses this parser and its tree.
    const UTF8String First = DumpSvgTree(Parser);
    Stream.SetPosition(0);
    if (!Parser.LoadFromStream(&Stream) || DumpSvgTree(Parser) != First)
        return L"a second load of the document differs";
    return CheckDrawing(Stream);
}

bool LoadFuzzFont() {
    // The second path is tried only when the first fails, so at most one font is added.
    return AddFontFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf") ||
           AddFontFile("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
}
