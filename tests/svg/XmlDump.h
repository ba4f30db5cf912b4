// A parsed SVG tree as text, one node, attribute or text per line, indented
// by depth: "<name>" (or "<name/>" when self-closed; "<>" for a text run),
// "name=value" for each attribute in the order of the list, and the
// element's text in double quotes.
#pragma once

#include "svg/Xml.h"

UTF8String DumpXmlTree(const TXmlEl& Element);
// The root's dump, or "no tree".
UTF8String DumpSvgTree(const TSvgParser& Parser);
