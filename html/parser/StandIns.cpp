// STAND-IN BODIES. The handlers here stand for those of elements whose
// handlers are not written yet: text goes into sections, BR, HR and
// headings go to their block steps, and every other tag (inline elements,
// tables, head elements, objects, PRE) is stepped over. Each moves to its
// own file, built in full, when it is written. Nothing else may live here.
#include "html/input/ReadHTML.h"

void THtmlParser::ParseInlineElement() {
    switch (Sy) {
    case StringSy:
        if (Section) {
            Section->AddTokenObj(*LCToken);
        } else if (LCToken->Count() > 0 && LCToken->S() != L" ") {
            // A lone space between blocks makes no section.
            OpenSection(&Attributes, true);
            Section->AddTokenObj(*LCToken);
        }
        NextSymbol();
        break;
    case BRSy:
        ParseLineBreak({});
        break;
    case HRSy:
        ParseHorizontalRule();
        break;
    case H1Sy:
    case H2Sy:
    case H3Sy:
    case H4Sy:
    case H5Sy:
    case H6Sy:
        ParseHeading();
        break;
    case TableSy:
        ParseTable();
        break;
    default:
        NextSymbol();
    }
}

void THtmlParser::ParseTable() { NextSymbol(); }
void THtmlParser::ParseTitle() { NextSymbol(); }
void THtmlParser::ParseBaseElement() { NextSymbol(); }
void THtmlParser::ParseLinkElement() { NextSymbol(); }
void THtmlParser::ParseMetaElement() { NextSymbol(); }
void THtmlParser::ParseBackgroundSound() { NextSymbol(); }
