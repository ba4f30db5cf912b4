// TVTAncestorVcl: the class-library layer above the tree core; it adds the
// OLE rendering event, the paste from the clipboard and the hint window class.
#pragma once

#include "frame/Forms.h"
#include "vtree/BaseTree.h"

using TVTRenderOLEDataEvent = std::function<void(TBaseVirtualTree* Sender, const FORMATETC& FormatEtcIn,
                                                 STGMEDIUM& Medium, bool ForClipboard, HRESULT& Result)>;

class TVTAncestorVcl : public TBaseVirtualTree {
public:
    using TBaseVirtualTree::TBaseVirtualTree;

    HRESULT DoRenderOLEData(const FORMATETC& FormatEtcIn, STGMEDIUM& Medium, bool ForClipboard) override;
    bool PasteFromClipboard() override;

    TVTRenderOLEDataEvent OnRenderOLEData;

protected:
    TVirtualTreeHintWindowClass HintWindowClass() override;
};

// The tree's hint and tooltip window: a hint text below a node, or the whole
// text of a cell that the cell cuts off, over the cell itself.
class TVirtualTreeHintWindow : public THintWindow {
public:
    using THintWindow::THintWindow;

    // AData is the TVTHintData of the hint; an empty answer shows nothing.
    TRect CalcHintRect(int32_t MaxWidth, const String& AHint, void* AData) override;
    // The arrow keys and moves over a frame leave a visible tooltip open.
    bool IsHintMsg(const MSG& Msg) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;

private:
    bool IsTooltip() const { return FHintData.Node && FHintData.Tree->HintMode() == hmTooltip; }
    // The screen's hint font, scaled for the tree.
    void UseHintFont();
    void PaintBackground(TRect& R);
    TRect TooltipRect(int32_t MaxWidth, const String& AHint);

    TVTHintData FHintData;
    int32_t FTextHeight = 0;
};
