/*
 * Pastes clipboard data into the tree and sizes and paints the tree's hint window. CalcHintRect
 * copies the hint data it is handed into FHintData and settles alignment, reading direction and
 * line-break style there; Paint later works from that copy, so a hint has to be measured before it
 * is painted. IsTooltip separates the two uses of the window: a tooltip follows the font and
 * position of its cell, a hint uses the screen's hint font.
 */
#include "vtree/AncestorVCL.h"

#include "frame/Themes.h"
#include "vtree/DragnDrop.h"

HRESULT TVTAncestorVcl::DoRenderOLEData(const FORMATETC& FormatEtcIn, STGMEDIUM& Medium, bool ForClipboard) {
    // Without a handler the answer stays E_FAIL. A handler finds that value in Result and has to
    // set a success code itself once Medium is filled.
    HRESULT Result = E_FAIL;
    if (OnRenderOLEData) OnRenderOLEData(this, FormatEtcIn, Medium, ForClipboard, Result);
    return Result;
}

// A pending cut of a tree of this process moves its nodes here; anything
// else is copied from the native data.
bool TVTAncestorVcl::PasteFromClipboard() {
    if (TreeOptions()->MiscOptions().Contains(toReadOnly)) return false;
    IDataObject* DataObject = nullptr;
    // ShowError throws, so the code below has a data object to work with.
    if (OleGetClipboard(&DataObject) != S_OK || !DataObject) ShowError(ClipboardFailedError);
    TFinally Release([DataObject] { DataObject->Release(); });
    TBaseVirtualTree* Source = TVTDragManager::GetTreeFromDataObject(DataObject);
    const bool CutPending = Source && Source->TreeStates().Contains(tsCutPending);
    const bool Result = ProcessOLEData(Source, DataObject, FFocusedNode, DefaultPasteMode(), CutPending);
    // Done whatever ProcessOLEData answered. A tree that pastes its own nodes just drops its cut
    // state, while another source tree ends its cut or copy itself.
    if (Source == this)
        DoStateChange({}, {tsCutPending});
    else if (Source)
        Source->FinishCutOrCopy();
    return Result;
}

TVirtualTreeHintWindowClass TVTAncestorVcl::HintWindowClass() {
    return CreateHintWindowOf<TVirtualTreeHintWindow>;
}

// ---- TVirtualTreeHintWindow ----------------------------------------------------------

void TVirtualTreeHintWindow::CreateParams(TCreateParams& Params) {
    THintWindow::CreateParams(Params);
    // Replaces the whole style rather than adding to it, so no border bit set by the base class
    // survives.
    Params.Style = WS_POPUP;
    Params.ExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
}

void TVirtualTreeHintWindow::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // A nonzero result tells the system that the background is done. Paint fills the window,
        // and erasing first would flicker.
        Message.Result = 1;
        return;
    case CM_TEXTCHANGED:
        // The tree sizes the window itself.
        return;
    }
    THintWindow::Dispatch(Message);
}

bool TVirtualTreeHintWindow::IsHintMsg(const MSG& Msg) {
    if (!THintWindow::IsHintMsg(Msg) || !HandleAllocated() || !IsWindowVisible(Handle())) return false;
    // The message range is tested along with the key because wParam holds something else in other
    // messages, such as button flags in a mouse move.
    const bool ArrowKey = Msg.message >= WM_KEYFIRST && Msg.message <= WM_KEYLAST &&
                          (Msg.wParam == VK_LEFT || Msg.wParam == VK_UP || Msg.wParam == VK_RIGHT ||
                           Msg.wParam == VK_DOWN);
    return Msg.message != WM_NCMOUSEMOVE && !ArrowKey;
}

void TVirtualTreeHintWindow::UseHintFont() {
    // The font is set anew before scaling, because both CalcHintRect and Paint come here and a
    // second call must not scale a height that is already scaled. If ScaledPixels(96) is 144 on a
    // screen of 96 pixels per inch, a height of -12 becomes -18.
    Canvas()->SetFont(Screen->HintFont());
    Canvas()->Font()->SetHeight(
        MulDiv(Canvas()->Font()->Height(), FHintData.Tree->ScaledPixels(96), Screen->PixelsPerInch()));
}

TRect TVirtualTreeHintWindow::CalcHintRect(int32_t MaxWidth, const String& AHint, void* AData) {
    TRect Result{0, 0, 0, 0};
    if (!AData) return Result;
    try {
        SetBiDiMode(bdLeftToRight);
        FHintData = *static_cast<const TVTHintData*>(AData);
        TBaseVirtualTree* Tree = FHintData.Tree;
        // A rectangle that came with the hint data is taken as it stands. Measuring is skipped, so
        // FTextHeight and the alignment are not worked out for it.
        if (FHintData.Node && !IsRectEmpty(&FHintData.HintRect)) return FHintData.HintRect;
        TBiDiMode BidiMode = Tree->BiDiMode();
        FHintData.Alignment = Tree->Alignment();
        if (FHintData.Column >= 0) {
            const TVirtualTreeColumn* Column = Tree->Header()->Columns()->Items(FHintData.Column);
            BidiMode = Column->BiDiMode();
            FHintData.Alignment = Column->Alignment();
        }
        FHintData.BidiMode = BidiMode;
        // Reading from right to left mirrors the alignment: left becomes right and right becomes
        // left, while centred text stays centred.
        if (BidiMode != bdLeftToRight && FHintData.Alignment != taCenter)
            FHintData.Alignment = FHintData.Alignment == taLeftJustify ? taRightJustify : taLeftJustify;
        if (IsTooltip()) {
            Canvas()->SetFont(Tree->Font());
            Tree->DoPaintText(FHintData.Node, Canvas(), FHintData.Column, ttNormal);
        } else {
            UseHintFont();
        }
        // Measured in the canvas's font: TextHandle puts it into the device.
        TEXTMETRICW Metrics{};
        GetTextMetricsW(Canvas()->TextHandle(), &Metrics);
        FTextHeight = Metrics.tmHeight;
        if (AHint.empty()) return Result;
        if (IsTooltip()) return TooltipRect(MaxWidth, AHint);
        // DT_CALCRECT draws nothing. It wraps the text at the width given here and writes the size
        // the text needs back into Result, which the margins below then enlarge.
        Result = {0, 0, MaxWidth, FTextHeight};
        DrawTextW(Canvas()->TextHandle(), AHint.c_str(), static_cast<int>(AHint.size()), &Result,
                  DT_NOPREFIX | DT_CALCRECT | DT_WORDBREAK);
        Result.bottom += Tree->ScaledPixels(6) - 4;
        Result.right += Tree->TextMargin() + Tree->Margin() + Tree->ScaledPixels(4);
    } catch (...) {
        if (Application) Application->HandleException(this);
    }
    return Result;
}

// The cell's text rectangle grown to the whole text, at (-1, -1); empty
// when the whole text fits the cell.
TRect TVirtualTreeHintWindow::TooltipRect(int32_t MaxWidth, const String& AHint) {
    TBaseVirtualTree* Tree = FHintData.Tree;
    const HDC DC = Canvas()->TextHandle();
    const int Length = static_cast<int>(AHint.size());
    // An explicit style from the hint data wins. The decision is stored rather than kept local
    // because Paint needs it for the text's top edge and for wrapping.
    if (FHintData.LineBreakStyle == hlbDefault)
        FHintData.LineBreakStyle =
            FHintData.Node->States.Contains(vsMultiline) || AHint.find(L'\r') != String::npos
                ? hlbForceMultiLine
                : hlbForceSingleLine;
    TRect R;
    if (FHintData.LineBreakStyle == hlbForceMultiLine) {
        // The cell's text rectangle supplies the width at which the text wraps. The measured text
        // then moves the bottom edge and one side: the left one for right-to-left text, otherwise
        // the right one.
        R = Tree->GetDisplayRect(FHintData.Node, FHintData.Column, true, false);
        TRect Measured = R;
        DrawTextW(DC, AHint.c_str(), Length, &Measured, DT_CALCRECT | DT_WORDBREAK);
        if (FHintData.BidiMode != bdLeftToRight)
            R.left = Measured.left - Tree->TextMargin() + 1;
        else
            R.right = Measured.right + Tree->TextMargin();
        R.bottom = Measured.bottom;
        R.right += 1;
        TVirtualTreeColumns* Columns = Tree->Header()->Columns();
        if (Columns->Count() > 0 && FHintData.Column >= 0) {
            // A few pixels of tolerance keep a text that just about fits from raising a tooltip: a
            // node 18 high still accepts a rectangle 20 high. The rectangle must also lie within
            // the client area, so a cell that is partly scrolled out gets its tooltip.
            const bool Fits = Tree->NodeHeight(FHintData.Node) + 2 >= R.bottom - R.top &&
                              Columns->Items(FHintData.Column)->Width() + 2 >= R.right - R.left && R.left >= 0 &&
                              R.top >= 0 && R.right <= Tree->ClientWidth() + 3 &&
                              R.bottom <= Tree->ClientHeight() + 3;
            if (Fits) return {0, 0, 0, 0};
        }
    } else {
        // Starts from the rectangle the tree recorded and corrects its width only. If it runs from
        // 10 to 60 and the text measures 80, the right edge moves to 90 plus the margins.
        R = Tree->FLastHintRect;
        TRect Measured{0, 0, MaxWidth, FTextHeight};
        DrawTextW(DC, AHint.c_str(), Length, &Measured, DT_NOPREFIX | DT_CALCRECT | DT_WORDBREAK);
        if (Measured.right - Measured.left != R.right - R.left)
            R.right = R.left + (Measured.right - Measured.left) + Tree->TextMargin() + Tree->Margin() +
                      Tree->ScaledPixels(4);
        if (Tree->TreeOptions()->PaintOptions().Contains(toShowHorzGridLines)) R.bottom -= 1;
    }
    // The size grows by a pixel on all sides and the position is then normalised: {40, 20, 140,
    // 38} becomes {39, 19, 141, 39} and ends as {-1, -1, 101, 19}.
    InflateRect(&R, 1, 1);
    OffsetRect(&R, -1 - R.left, -1 - R.top);
    return R;
}

void TVirtualTreeHintWindow::PaintBackground(TRect& R) {
    TBaseVirtualTree* Tree = FHintData.Tree;
    TCanvas* C = Canvas();
    const HDC DC = C->Handle();
    if (Tree->FVclStyleEnabled) {
        InflateRect(&R, -1, -1);
        TColor Top = clInfoBk, Bottom = clInfoBk;
        TColor Text = Screen->HintFont()->Color();
        TCustomStyleServices* Style = StyleServices();
        Style->GetElementColor(thHintNormal, ecGradientColor1, Top);
        Style->GetElementColor(thHintNormal, ecGradientColor2, Bottom);
        Style->GetElementColor(thHintNormal, ecTextColor, Text);
        const COLORREF From = static_cast<COLORREF>(ColorToRGB(Top)), To = static_cast<COLORREF>(ColorToRGB(Bottom));
        // The colour channels of a TRIVERTEX are 16 bits wide, so the 8-bit values go into the
        // high byte: 0xFF becomes 0xFF00.
        TRIVERTEX Vertices[2] = {
            {R.left, R.top, static_cast<COLOR16>(GetRValue(From) << 8), static_cast<COLOR16>(GetGValue(From) << 8),
             static_cast<COLOR16>(GetBValue(From) << 8), 0},
            {R.right, R.bottom, static_cast<COLOR16>(GetRValue(To) << 8), static_cast<COLOR16>(GetGValue(To) << 8),
             static_cast<COLOR16>(GetBValue(To) << 8), 0}};
        GRADIENT_RECT Gradient{0, 1};
        GradientFill(DC, Vertices, 2, &Gradient, 1, GRADIENT_FILL_RECT_V);
        C->Font()->SetColor(Text);
        return;
    }
    C->Font()->SetColor(clInfoText);
    C->Pen()->SetColor(clBlack);
    C->Brush()->SetColor(clInfoBk);
    const TVTPaintOptions& Paint = Tree->TreeOptions()->PaintOptions();
    // The plain rectangle serves when themes are off or the tree asks for neither kind. With both
    // options set, the explorer theme wins.
    if (!StyleServices()->Enabled() || !(Paint.Contains(toThemeAware) || Paint.Contains(toUseExplorerTheme))) {
        C->Rectangle(R);
    } else if (Paint.Contains(toUseExplorerTheme)) {
        StyleServices()->DrawElement(DC, tttStandardNormal, R, nullptr, Tree->CurrentPPI());
    } else {
        // The element is drawn 4 pixels larger on all sides but clipped to R, which cuts its own
        // border away; DrawEdge then supplies the visible one.
        TRect Grown = R;
        InflateRect(&Grown, 4, 4);
        StyleServices()->DrawElement(DC, tttStandardNormal, Grown, &R, Tree->CurrentPPI());
        RECT Edge = R;
        DrawEdge(DC, &Edge, BDR_RAISEDOUTER, BF_RECT);
    }
}

void TVirtualTreeHintWindow::Paint() {
    TBaseVirtualTree* Tree = FHintData.Tree;
    if (!Tree) return;
    TRect R = ClientRect();
    int32_t TextTop = 2;
    if (IsTooltip()) {
        TRect Cell{};
        String Text;
        Tree->GetTextInfo(FHintData.Node, FHintData.Column, Canvas()->Font(), Cell, Text);
        // Centres the cell's height in the window: with a window 21 high and a cell from 0 to 17
        // the text starts at (0 + 21 - 17) / 2 = 2.
        TextTop = FHintData.LineBreakStyle == hlbForceMultiLine ? 1 : (Cell.top + Height() - Cell.bottom) / 2;
    } else {
        UseHintFont();
    }
    TVTHintKind Kind = vhkText;
    if (FHintData.Node) Tree->DoGetHintKind(FHintData.Node, FHintData.Column, Kind);
    // An owner-drawn hint gets the whole client area and has to paint its background too, since
    // the method ends before PaintBackground.
    if (Kind == vhkOwnerDraw) {
        Tree->DoDrawHint(Canvas(), FHintData.Node, R, FHintData.Column);
        return;
    }
    // R is passed by reference and comes back a pixel smaller on all sides when a style is active,
    // so the text area depends on this call.
    PaintBackground(R);
    InflateRect(&R, -1, -1);
    // A clear brush keeps the text output from covering the background just painted.
    Canvas()->Brush()->SetStyle(bsClear);
    R.top = TextTop;
    R.left += 3;
    UINT Flags = DT_NOPREFIX;
    if (FHintData.Node && FHintData.LineBreakStyle == hlbForceMultiLine) Flags |= DT_WORDBREAK;
    DrawTextW(Canvas()->TextHandle(), FHintData.HintText.c_str(), static_cast<int>(FHintData.HintText.size()), &R,
              Flags);
}
