/*
 * Walks an element tree depth first and appends to one shared string, which lets a test compare a
 * whole tree with one equality. An element's text is written before its children, wherever it
 * stood in the document.
 */
#include "tests/svg/XmlDump.h"

namespace {

void DumpInto(const TXmlEl& Element, const UTF8String& Indent, UTF8String& Out) {
    Out += Indent + "<" + Element.name + (Element.selfClosed ? "/>\n" : ">\n");
    const UTF8String Inner = Indent + "  ";
    for (const auto& Attrib : Element.attribs) Out += Inner + Attrib->name + "=" + Attrib->value + "\n";
    if (!Element.text.empty()) Out += Inner + "\"" + Element.text + "\"\n";
    for (const auto& Child : Element.childs) DumpInto(*Child, Inner, Out);
}

}  // namespace

UTF8String DumpXmlTree(const TXmlEl& Element) {
    UTF8String Out;
    DumpInto(Element, "", Out);
    return Out;
}

UTF8String DumpSvgTree(const TSvgParser& Parser) { return Parser.svgTree ? DumpXmlTree(*Parser.svgTree) : "no tree"; }
