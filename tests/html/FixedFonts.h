// Fixed font metrics for the CSS properties in place of the font layer,
// with the link-state fonts it was asked for recorded.
#pragma once

#include <vector>

#include "html/css/Properties.h"

class TFixedPropertyFonts : public IPropertyFonts {
public:
    TFixedPropertyFonts(int32_t AEmSize, int32_t AExSize) : Em(AEmSize), Ex(AExSize) {
        FSaved = SetPropertyFonts(this);
    }
    ~TFixedPropertyFonts() override { SetPropertyFonts(FSaved); }

    int32_t EmSize(const TProperties&) override { return Em; }
    int32_t ExSize(const TProperties&) override { return Ex; }
    void AssignLinkFontInfos(TProperties& Prop, TStyleList*, int32_t Index) override {
        LinkFonts.push_back({&Prop, Index});
    }

    struct TLinkFontsCall {
        TProperties* Prop;
        int32_t Index;
    };
    int32_t Em, Ex;
    std::vector<TLinkFontsCall> LinkFonts;

private:
    IPropertyFonts* FSaved;
};
