// A style list as a sheet's reader fills it, without a document to tell of
// hover rules.
#pragma once

#include "html/css/StyleList.h"

class TSheetList : public TStyleList {
protected:
    void NoteHoverRule(bool) override {}
};
