// Fixed font metrics for the CSS properties in place of the font layer,
// with the link-state fonts it was asked for recorded (each state the
// link's own font).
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
    // Every state of the link takes the link's own font.
    void AssignLinkFontInfos(TProperties& Prop, TStyleList*, int32_t Index) override {
        LinkFonts.push_back({&Prop, Index});
        for (ThtFontInfo& Info : Prop.FIArrayToChange().Ar) Prop.BuildFontInfo(Info);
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
