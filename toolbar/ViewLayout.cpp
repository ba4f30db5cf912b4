// View layout: which viewers show, their sizes, rows and wrapping, the
// chevron and the scroll band of a long popup.
#include <memory>
#include <vector>

#include "toolbar/Item.h"

// The working record of one viewer in one layout pass. Until it is placed,
// Right and Bottom hold its measured width and height.
struct TTBLayoutEntry {
    TRect R{0, 0, 0, 0};
    bool Show = false;
    // Hidden to make room for the chevron; the chevron's popup shows such items.
    bool OffEdge = false;
    // A separator turned into a line between two rows.
    bool RowDivider = false;
    // Outside the scroll band of a popup that is too tall.
    bool Clipped = false;
    bool SameWidth = false;

    int32_t Width() const { return RectWidth(R); }
    int32_t Height() const { return RectHeight(R); }
};

// One pass of the layout over a view's viewers.
class TTBViewLayout {
public:
    TTBViewLayout(TTBView* View, bool NewPositions, TTBViewOrientation Orientation, int32_t WrapOffset,
                  int32_t ChevronOffset, int32_t ChevronSize)
        : FView(View),
          FNewPositions(NewPositions),
          FOrientation(Orientation),
          FVertical(Orientation == tbvoVertical),
          FWrapOffset(WrapOffset),
          FChevronOffset(ChevronOffset),
          FChevronSize(ChevronSize),
          FEntries(View->ViewerCount()) {}

    bool Run(TPoint& BaseSize, TPoint& ContentSize, int32_t& LineCount);

private:
    TTBItemViewer* Viewer(int32_t I) const { return FView->GetViewer(I); }
    TTBCustomItem* Item(int32_t I) const { return Viewer(I)->Item(); }
    bool IsSeparator(int32_t I) const { return Item(I)->ItemStyle().Contains(tbisSeparator); }
    bool IsControlItem(int32_t I) const { return dynamic_cast<TTBControlItem*>(Item(I)) != nullptr; }
    // Such items flow side by side, while the others stack as menu rows.
    bool ToolbarSized(int32_t I) const {
        return FView->FIsToolbar || Item(I)->EffectiveOptions().Contains(tboToolbarSize);
    }
    // Length along the main axis, and across it.
    int32_t Length(const TTBLayoutEntry& E) const { return FVertical ? E.Height() : E.Width(); }
    int32_t Thickness(const TTBLayoutEntry& E) const { return FVertical ? E.Width() : E.Height(); }
    // The cursor is returned by reference, so the wrapping code can move it the same way in both
    // directions.
    int32_t& MainPos() { return FVertical ? FCurY : FCurX; }
    int32_t& CrossPos() { return FVertical ? FCurX : FCurY; }
    LONG& MainSize(TPoint& P) const { return FVertical ? P.y : P.x; }

    void DecideVisibility();
    bool ShownInChevronPopup(int32_t I) const;
    void HideTrailingSeparators();
    // Hides separators that follow another shown separator or the start;
    // their lengths leave Total.
    void HideRepeatedSeparators(int32_t& Total);
    void Measure(TCanvas* Canvas);
    void MeasureEntry(TCanvas* Canvas, int32_t I);
    int32_t MainTotal() const;
    void HideForChevron(int32_t& Total);
    int32_t LowestPriorityCandidate() const;
    void Place(int32_t I);
    void PlaceEntry(int32_t I);
    // The summed length of the shown entries after I up to the next shown separator.
    int32_t GroupLengthAfter(int32_t I) const;
    void FinishLine(int32_t Last, bool IsLast);
    void ApplyScrollBand();
    void MoveControls();
    void StretchRowDividers();
    void PlaceChevron();
    bool WriteViewers();

    TTBView* FView;
    // False for a trial measurement, which moves no controls and writes no positions to the
    // viewers.
    bool FNewPositions;
    TTBViewOrientation FOrientation;
    bool FVertical;
    int32_t FWrapOffset;
    int32_t FChevronOffset;
    int32_t FChevronSize;
    std::vector<TTBLayoutEntry> FEntries;
    TTBCustomItem* FChevron = nullptr;
    bool FChevronInUse = false;
    // Set when the chevron hides something its popup can show; hosted controls do not count.
    bool FNonControlOffEdge = false;

    TPoint FContentSize{0, 0};
    int32_t FLineCount = 1;
    int32_t FStartX = 0, FStartY = 0, FCurX = 0, FCurY = 0;
    // Index of the first entry of the open line, or -1 when no line is open.
    int32_t FLineStart = -1;
    int32_t FLineMaxW = 0, FLineMaxH = 0;
    bool FWrapApplied = false;
    // An item has wrapped since the last row divider, so the next separator may become a divider.
    bool FAfterWrap = false;
};

// The steps depend on each other: visibility decides what is measured, the measured total decides
// what the chevron hides, and only then are entries placed. Controls and viewers get their bounds
// last, after mirroring and scrolling.
bool TTBViewLayout::Run(TPoint& BaseSize, TPoint& ContentSize, int32_t& LineCount) {
    const TTBViewOrientation SavedOrientation = FView->FOrientation;
    // Viewers can ask their view for its orientation, so the one being tried is in force while
    // they measure. It is put back at the end, even after a real pass.
    FView->FOrientation = FOrientation;
    HDC ScreenDC = GetDC(nullptr);
    TCanvas Canvas;
    Canvas.SetHandle(ScreenDC);
    TFinally Restore([&] {
        // The canvas must let go of the device context before that is released.
        Canvas.SetHandle(nullptr);
        ReleaseDC(nullptr, ScreenDC);
        FView->FOrientation = SavedOrientation;
    });
    FView->AssignViewFont(Canvas.Font());
    FChevron = FView->ChevronItemOfView();
    FContentSize = ContentSize;

    DecideVisibility();
    HideTrailingSeparators();
    Measure(&Canvas);
    BaseSize = {0, 0};
    int32_t Total = MainTotal();
    // The base length is taken before the chevron hides anything, so it is the length the toolbar
    // would like to have.
    MainSize(BaseSize) = Total;
    // With an offset of 200 a total of 230 needs the chevron, while a total of 200 just fits.
    FChevronInUse = FChevron && FChevronOffset > 0 && FChevronOffset < Total;
    if (FChevronInUse) HideForChevron(Total);
    // Hiding items may have left a separator at the end.
    HideTrailingSeparators();
    for (const TTBLayoutEntry& E : FEntries)
        if (E.Show) (FVertical ? BaseSize.x : BaseSize.y) = IntegerMax(FVertical ? BaseSize.x : BaseSize.y, Thickness(E));

    TRect Margins{0, 0, 0, 0};
    FView->OrientationMargins(FOrientation, Margins);
    FStartX = FCurX = Margins.left;
    FStartY = FCurY = Margins.top;
    // The limit must stay above 0 even when the margin uses it up, because 0 would turn wrapping
    // off.
    if (FWrapOffset > 0) FWrapOffset = IntegerMax(FWrapOffset - Margins.right, FView->ScaleToViewPPI(1));
    bool PrevToolbarSized = FView->FIsToolbar;
    for (int32_t I = 0; I < static_cast<int32_t>(FEntries.size()); ++I) {
        TTBLayoutEntry& E = FEntries[I];
        if (!E.Show) continue;
        const bool Sized = ToolbarSized(I);
        // A run of menu items after toolbar-sized ones starts below everything so far.
        if (PrevToolbarSized && !Sized) {
            FCurX = FStartX;
            FCurY = FContentSize.y;
        }
        PrevToolbarSized = Sized;
        Place(I);
        // A row divider has no length along the main axis at this point, so it does not push the
        // next item along.
        if (Sized && !FVertical)
            FCurX += E.Width();
        else
            FCurY += E.Height();
        FContentSize.x = IntegerMax(FContentSize.x, E.R.right);
        FContentSize.y = IntegerMax(FContentSize.y, E.R.bottom);
    }
    if (!FEntries.empty()) FinishLine(static_cast<int32_t>(FEntries.size()) - 1, true);
    FContentSize.x += Margins.right;
    FContentSize.y += Margins.bottom;
    // Columns were placed from left to right; mirroring puts the first one at the right. In a
    // content width of 60, an entry from 0 to 23 moves to 37 to 60.
    if (FVertical)
        for (TTBLayoutEntry& E : FEntries)
            if (E.Show) E.R = Rect(FContentSize.x - E.R.right, E.R.top, FContentSize.x - E.R.left, E.R.bottom);
    // This comes after mirroring, when the height is final, and before MoveControls, which needs
    // to know which entries were clipped.
    ApplyScrollBand();
    if (FNewPositions) MoveControls();
    if (FView->FIsToolbar) StretchRowDividers();
    if (FChevronInUse) PlaceChevron();
    const bool Changed = FNewPositions && WriteViewers();

    // A view with nothing to show still gets a size, so an empty toolbar does not collapse to
    // nothing.
    if (BaseSize.x == 0 || BaseSize.y == 0) {
        BaseSize = {FView->ScaleToViewPPI(23), FView->ScaleToViewPPI(22)};
        FContentSize.x = IntegerMax(FContentSize.x, BaseSize.x);
        FContentSize.y = IntegerMax(FContentSize.y, BaseSize.y);
    }
    ContentSize = FContentSize;
    LineCount = FLineCount;
    return Changed;
}

// ---- Which entries show ---------------------------------------------------------------

void TTBViewLayout::DecideVisibility() {
    // Starting as if after a separator hides one at the very front. Entries begin hidden, so each
    // skip below leaves its entry out.
    bool PrevSep = true;
    for (int32_t I = 0; I < static_cast<int32_t>(FEntries.size()); ++I) {
        TTBCustomItem* It = Item(I);
        // The chevron's entry stays hidden, and out of the total, until PlaceChevron shows it.
        if (FChevron && It == FChevron) continue;
        if (FView->FChevronParentView && !ShownInChevronPopup(I)) continue;
        if (auto* ControlItem = dynamic_cast<TTBControlItem*>(It)) {
            TControl* Control = ControlItem->Control();
            // A control counts only while this view's window is its parent. In the designer it
            // shows even when set invisible.
            FEntries[I].Show = Control && Control->Parent() == FView->FWindow &&
                               (Control->Visible() || Control->ComponentState().Contains(csDesigning));
            if (FEntries[I].Show) PrevSep = false;
            continue;
        }
        // The group itself takes up room only while customizing.
        if (It->ItemStyle().Contains(tbisEmbeddedGroup) && !FView->FCustomizing) continue;
        if (!It->Visible()) continue;
        const bool Sep = IsSeparator(I);
        FEntries[I].Show = !(Sep && PrevSep);
        PrevSep = Sep;
    }
}

// A chevron popup shows what its toolbar hid, and the separators between.
bool TTBViewLayout::ShownInChevronPopup(int32_t I) const {
    if (IsControlItem(I)) return false;
    TTBView* Parent = FView->FChevronParentView;
    // OffEdge is written by the toolbar's own layout, so that layout must be up to date before it
    // is read.
    Parent->ValidatePositions();
    // The toolbar has internal viewers in front that the popup lacks: with one of them, the
    // popup's viewer 0 matches the toolbar's viewer 1.
    const int32_t Index = I + Parent->FInternalViewersAtFront;
    if (Index >= Parent->ViewerCount()) return false;
    return Parent->GetViewer(Index)->OffEdge() || IsSeparator(I);
}

// Works back from the end and stops at the first shown item that is not a separator. It leaves the
// total alone, so it runs before the total is summed and again after its last use.
void TTBViewLayout::HideTrailingSeparators() {
    for (int32_t I = static_cast<int32_t>(FEntries.size()) - 1; I >= 0; --I) {
        if (!FEntries[I].Show) continue;
        if (!IsSeparator(I)) return;
        FEntries[I].Show = false;
    }
}

void TTBViewLayout::HideRepeatedSeparators(int32_t& Total) {
    bool PrevSep = true;
    for (int32_t I = 0; I < static_cast<int32_t>(FEntries.size()); ++I) {
        TTBLayoutEntry& E = FEntries[I];
        if (!E.Show) continue;
        const bool Sep = IsSeparator(I);
        if (Sep && PrevSep) {
            E.Show = false;
            Total -= Length(E);
        }
        PrevSep = Sep;
    }
}

// ---- Measuring ------------------------------------------------------------------------

void TTBViewLayout::Measure(TCanvas* Canvas) {
    // The widest is known only after all shown entries are measured, so a second loop widens the
    // others to match. Widths of 80 and 120 both end up at 120.
    int32_t WidestSameWidth = 0;
    for (int32_t I = 0; I < static_cast<int32_t>(FEntries.size()); ++I) {
        if (!FEntries[I].Show) continue;
        MeasureEntry(Canvas, I);
        if (FEntries[I].SameWidth) WidestSameWidth = IntegerMax(WidestSameWidth, FEntries[I].Width());
    }
    for (TTBLayoutEntry& E : FEntries)
        if (E.SameWidth && E.Width() < WidestSameWidth) E.R.right = WidestSameWidth;
}

void TTBViewLayout::MeasureEntry(TCanvas* Canvas, int32_t I) {
    TTBLayoutEntry& E = FEntries[I];
    TTBCustomItem* It = Item(I);
    // A control is not asked to measure itself; its present size counts. DecideVisibility has
    // already made sure that a shown entry has one.
    if (auto* ControlItem = dynamic_cast<TTBControlItem*>(It)) {
        E.R = Rect(0, 0, ControlItem->Control()->Width(), ControlItem->Control()->Height());
        return;
    }
    TFont* Font = Canvas->Font();
    const TFontStyles PlainStyle = Font->Style();
    // A default item is measured in bold, which is usually wider. The plain style must come back,
    // since the next entries use the same canvas.
    const bool MakeBold = It->EffectiveOptions().Contains(tboDefault) && !PlainStyle.Contains(fsBold);
    if (MakeBold) Font->SetStyle(PlainStyle | fsBold);
    TFinally RestoreFont([&] {
        if (MakeBold) Font->SetStyle(PlainStyle);
    });
    TTBItemViewer* Measured = Viewer(I);
    std::unique_ptr<TTBItemViewer> Temporary;
    // A real pass replaces an outdated viewer for good, and the old pointer must not be used after
    // that. A trial measures with a temporary one and leaves the view's viewer as it is.
    if (It->ViewerNeedsRecreate(FView, Measured)) {
        if (FNewPositions) {
            FView->ReplaceViewer(I);
            Measured = Viewer(I);
        } else {
            Temporary.reset(It->GetItemViewerClass(FView)(FView, It, 0));
            Measured = Temporary.get();
        }
    }
    int32_t Width = 0, Height = 0;
    Measured->MeasureSize(Canvas, Width, Height);
    E.R = Rect(0, 0, Width, Height);
    E.SameWidth = Measured->SameWidthApplies();
}

// Hidden entries were not measured and add 0. This holds only until HideForChevron runs, as the
// entries it hides keep their measured size.
int32_t TTBViewLayout::MainTotal() const {
    int32_t Total = 0;
    for (const TTBLayoutEntry& E : FEntries) Total += Length(E);
    return Total;
}

// ---- The chevron ----------------------------------------------------------------------

void TTBViewLayout::HideForChevron(int32_t& Total) {
    // With an offset of 200 and a chevron of 12, items may use 188.
    const int32_t Available = FChevronOffset - FChevronSize;
    while (Available < Total) {
        int32_t Items = 0, LastShown = -1;
        for (int32_t I = 0; I < static_cast<int32_t>(FEntries.size()); ++I) {
            if (!FEntries[I].Show) continue;
            LastShown = I;
            if (!IsSeparator(I)) ++Items;
        }
        // The last remaining item stays even if it does not fit.
        if (Items < 2) return;
        // A separator at the end goes first, as it costs no item. It is not marked OffEdge,
        // because the popup decides about separators itself.
        if (IsSeparator(LastShown)) {
            FEntries[LastShown].Show = false;
            Total -= Length(FEntries[LastShown]);
        } else {
            const int32_t Victim = LowestPriorityCandidate();
            // Without a candidate the total could not shrink and the loop would not end.
            if (Victim < 0) return;
            FEntries[Victim].Show = false;
            FEntries[Victim].OffEdge = true;
            Total -= Length(FEntries[Victim]);
            if (!IsControlItem(Victim)) FNonControlOffEdge = true;
        }
        // Removing the item between two separators brings them together.
        HideRepeatedSeparators(Total);
    }
}

// Walks from the end of the priority list, or from the last item if there is no list. Listed
// viewers that the view no longer holds are skipped.
int32_t TTBViewLayout::LowestPriorityCandidate() const {
    const TList* Order = FView->FPriorityList;
    const int32_t Count = Order ? Order->Count() : static_cast<int32_t>(FEntries.size());
    for (int32_t P = Count - 1; P >= 0; --P) {
        const int32_t I = Order ? FView->IndexOf(static_cast<TTBItemViewer*>(Order->Items(P))) : P;
        if (I >= 0 && FEntries[I].Show && !IsSeparator(I)) return I;
    }
    return -1;
}

// The chevron ends where the toolbar was cut off (ChevronOffset), right
// after the room the items kept, so that it stays inside the toolbar.
void TTBViewLayout::PlaceChevron() {
    // If only hosted controls were hidden, the popup would have nothing to show, so the chevron is
    // disabled.
    if (FNewPositions) FChevron->SetEnabled(FNonControlOffEdge);
    // The chevron's viewer has to be the view's last one.
    TTBLayoutEntry& E = FEntries.back();
    E.Show = true;
    // With an offset of 200 and a size of 12 it starts at 188. If a single long item reaches
    // further, the chevron moves behind it instead of covering it.
    const int32_t Start = FChevronOffset - FChevronSize;
    if (FVertical)
        E.R = Bounds(0, IntegerMax(Start, FContentSize.y), FContentSize.x, FChevronSize);
    else
        E.R = Bounds(IntegerMax(Start, FContentSize.x), 0, FChevronSize, FContentSize.y);
}

// ---- Placing and wrapping ----------------------------------------------------------------

int32_t TTBViewLayout::GroupLengthAfter(int32_t I) const {
    int32_t Sum = 0;
    for (int32_t J = I + 1; J < static_cast<int32_t>(FEntries.size()); ++J) {
        if (!FEntries[J].Show) continue;
        if (IsSeparator(J)) break;
        Sum += Length(FEntries[J]);
    }
    return Sum;
}

void TTBViewLayout::Place(int32_t I) {
    TTBLayoutEntry& E = FEntries[I];
    if (FLineStart < 0) {
        FLineStart = I;
        FLineMaxW = FLineMaxH = 0;
    }
    bool Divider = false;
    // An entry at position 0 is not wrapped, however long it is.
    if (FWrapOffset > 0 && MainPos() > 0) {
        const int32_t End = MainPos() + Length(E);
        if (IsSeparator(I)) {
            // A separator becomes a divider if an item has wrapped since the last one, or if the
            // group after it does not fit. At position 60 with a limit of 100, a separator of 6
            // and a group of 40 would end at 106, so the group moves to a new row as a whole.
            Divider = (FAfterWrap && !Item(I)->ItemStyle().Contains(tbisNoLineBreak)) ||
                      End + GroupLengthAfter(I) > FWrapOffset;
            if (Divider) {
                FWrapApplied = true;
                ++FLineCount;
                // The cursor must move on before FinishLine, which resets the line's thickness to
                // 0.
                CrossPos() += FVertical ? FLineMaxW : FLineMaxH;
                // The divider ignores the margin and starts at the very edge; the cursor returns
                // to the margin once it is placed.
                MainPos() = 0;
                FinishLine(I - 1, false);
                // The divider belongs to neither line, so FinishLine does not stretch or centre
                // it.
                FLineStart = I + 1;
                E.RowDivider = true;
                // Its length stays 0 until the final content size is known and StretchRowDividers
                // can set it.
                E.R = FVertical ? Rect(0, 0, FView->RowDividerSize(), 0) : Rect(0, 0, 0, FView->RowDividerSize());
            }
        } else if (End > FWrapOffset) {
            FWrapApplied = true;
            ++FLineCount;
            CrossPos() += FVertical ? FLineMaxW : FLineMaxH;
            MainPos() = FVertical ? FStartY : FStartX;
            // Stays set over further wraps until a separator becomes a divider, which marks where
            // the wrapped group ends.
            FAfterWrap = true;
            FinishLine(I - 1, false);
            FLineStart = I;
        }
    }
    FLineMaxH = IntegerMax(FLineMaxH, E.Height());
    FLineMaxW = IntegerMax(FLineMaxW, E.Width());
    // A negative cursor position counts as 0, so nothing is placed outside the window.
    OffsetRect(&E.R, IntegerMax(FCurX, 0) - E.R.left, IntegerMax(FCurY, 0) - E.R.top);
    if (Divider) {
        MainPos() = FVertical ? FStartY : FStartX;
        CrossPos() += FView->RowDividerSize();
        FAfterWrap = false;
    }
}

void TTBViewLayout::FinishLine(int32_t Last, bool IsLast) {
    if (FLineStart < 0) return;
    // Wrapped lines of a docked toolbar fill the whole wrap length. A floating one keeps its
    // natural width, which CollectFloatingSizes needs to find the widths worth offering.
    if (FWrapApplied && !FView->FChevronParentView) {
        if (FOrientation == tbvoHorizontal) FContentSize.x = IntegerMax(FContentSize.x, FWrapOffset);
        if (FOrientation == tbvoVertical) FContentSize.y = IntegerMax(FContentSize.y, FWrapOffset);
    }
    const bool ToolbarView = FView->FIsToolbar;
    // A single docked line takes the full content thickness, including the row minimum that the
    // pass started from, so that its items are centred in the dock row.
    if (ToolbarView && IsLast && !FWrapApplied && FOrientation != tbvoFloating) {
        FLineMaxW = FContentSize.x;
        FLineMaxH = FContentSize.y;
    }
    int32_t RightAligned = -1, LastShown = -1;
    for (int32_t I = FLineStart; I <= Last; ++I) {
        TTBLayoutEntry& E = FEntries[I];
        if (!E.Show) continue;
        LastShown = I;
        if (RightAligned < 0 && Item(I)->ItemStyle().Contains(tbisRightAlign)) RightAligned = I;
        // On a toolbar, separators span the line and other items are centred: an item 22 high in a
        // line of 30 moves down by 4. Menu rows are widened to the widest of their run instead.
        if (ToolbarView) {
            if (IsSeparator(I))
                (FVertical ? E.R.right : E.R.bottom) = (FVertical ? E.R.left + FLineMaxW : E.R.top + FLineMaxH);
            else if (FVertical)
                OffsetRect(&E.R, (FLineMaxW - E.Width()) / 2, 0);
            else
                OffsetRect(&E.R, 0, (FLineMaxH - E.Height()) / 2);
        } else if (!ToolbarSized(I)) {
            E.R.right = E.R.left + FLineMaxW;
        }
    }
    // The first right-aligned item and everything after it move to the far end together. With a
    // limit of 300 and a last item ending at 240, they move by 60. Without a wrap offset the limit
    // is not above 0 and nothing moves.
    if (RightAligned >= 0) {
        const int32_t Limit = IntegerMin(FWrapOffset, FVertical ? FContentSize.y : FContentSize.x);
        const int32_t FarEdge = LastShown >= 0 ? (FVertical ? FEntries[LastShown].R.bottom : FEntries[LastShown].R.right) : 0;
        const int32_t Slack = Limit - FarEdge;
        if (Slack > 0)
            for (int32_t I = RightAligned; I <= Last; ++I)
                if (FEntries[I].Show) OffsetRect(&FEntries[I].R, FVertical ? 0 : Slack, FVertical ? Slack : 0);
    }
    FLineStart = -1;
    FLineMaxW = FLineMaxH = 0;
}

// ---- After placing ------------------------------------------------------------------------

void TTBViewLayout::ApplyScrollBand() {
    TTBView& V = *FView;
    if (V.FMaxHeight <= 0 || FContentSize.y <= V.FMaxHeight) {
        V.FScrollOffset = 0;
        V.FShowUpArrow = V.FShowDownArrow = false;
        return;
    }
    // Content of 500 in a maximum of 300 overflows by 200, so the scroll offset is held between 0
    // and 200. It must be limited before the arrows are decided from it.
    const int32_t Overflow = FContentSize.y - V.FMaxHeight;
    V.FScrollOffset = IntegerMax(IntegerMin(V.FScrollOffset, Overflow), 0);
    V.FShowUpArrow = V.FScrollOffset > 0;
    V.FShowDownArrow = V.FScrollOffset < Overflow;
    // An arrow takes its height from the band only while it shows.
    const int32_t BandTop = V.FShowUpArrow ? V.ScrollArrowHeight() : 0;
    const int32_t BandBottom = V.FMaxHeight - (V.FShowDownArrow ? V.ScrollArrowHeight() : 0);
    for (TTBLayoutEntry& E : FEntries) {
        // Entries that were never measured are still empty and have no position to scroll.
        if (IsRectEmpty(&E.R)) continue;
        OffsetRect(&E.R, 0, -V.FScrollOffset);
        // A partly visible entry is hidden as well, so that items do not overlap the arrows.
        // Clipped tells MoveControls to put a hosted control out of sight.
        if (E.Show && (E.R.top < BandTop || E.R.bottom > BandBottom)) {
            E.Show = false;
            E.Clipped = true;
        }
    }
    FContentSize.y = V.FMaxHeight;
}

void TTBViewLayout::MoveControls() {
    // A control hidden for another reason, such as being invisible itself, stays where it is.
    // Bounds are set on a shown control only when they differ, which avoids needless moves.
    for (int32_t I = 0; I < static_cast<int32_t>(FEntries.size()); ++I) {
        auto* ControlItem = dynamic_cast<TTBControlItem*>(Item(I));
        TControl* Control = ControlItem ? ControlItem->Control() : nullptr;
        if (!Control) continue;
        const TTBLayoutEntry& E = FEntries[I];
        if (E.Show) {
            const TRect Current = Control->BoundsRect();
            if (!EqualRect(&Current, &E.R)) Control->SetBounds(E.R.left, E.R.top, E.Width(), E.Height());
        } else if ((E.OffEdge || E.Clipped) && FView->FWindow) {
            // Out of sight, just beyond the window's client area.
            Control->SetBounds(FView->FWindow->ClientWidth(), FView->FWindow->ClientHeight(), Control->Width(),
                               Control->Height());
        }
    }
}

void TTBViewLayout::StretchRowDividers() {
    // This waits until all rows are placed, because a later row may still widen the content.
    for (TTBLayoutEntry& E : FEntries)
        if (E.Show && E.RowDivider) (FVertical ? E.R.bottom : E.R.right) = FVertical ? FContentSize.y : FContentSize.x;
}

bool TTBViewLayout::WriteViewers() {
    bool Changed = false;
    for (int32_t I = 0; I < static_cast<int32_t>(FEntries.size()); ++I) {
        const TTBLayoutEntry& E = FEntries[I];
        TTBItemViewer* V = Viewer(I);
        // The comparison must come before the new values are stored.
        if (!EqualRect(&V->FBoundsRect, &E.R) || V->FShow != E.Show ||
            V->State.Contains(ivsRowDivider) != E.RowDivider)
            Changed = true;
        V->FBoundsRect = E.R;
        V->FShow = E.Show;
        // A chevron popup reads this from its toolbar's viewers to decide what to show.
        V->FOffEdge = E.OffEdge;
        V->FClipped = E.Clipped;
        if (E.RowDivider)
            V->State.Include(ivsRowDivider);
        else
            V->State.Exclude(ivsRowDivider);
    }
    return Changed;
}

// ---- The view's side ------------------------------------------------------------------------

bool TTBView::ComputeViewerPositions(bool NewPositions, TTBViewOrientation AOrientation, int32_t AWrapOffset,
                                     int32_t AChevronOffset, int32_t AChevronSize, TPoint& ABaseSize,
                                     TPoint& ContentSize, int32_t& LineCount) {
    TTBViewLayout Layout(this, NewPositions, AOrientation, AWrapOffset, AChevronOffset, AChevronSize);
    return Layout.Run(ABaseSize, ContentSize, LineCount);
}

void TTBView::PerformLayout(TPoint& ContentSize) {
    int32_t LineCount = 0;
    ComputeViewerPositions(true, FOrientation, FWrapOffset, FChevronOffset, FChevronSize, FBaseSize, ContentSize,
                           LineCount);
    // Set before the size is applied, since resizing the window may ask for valid positions again
    // and would otherwise start another layout.
    FValidated = true;
    const bool HasHandle = FWindow && FWindow->HandleAllocated();
    // Pending painting is dropped here, as the whole window is redrawn at the end.
    if (HasHandle) ValidateRect(FWindow->Handle(), nullptr);
    ApplyContentSize(ContentSize.x, ContentSize.y);
    if (HasHandle) RedrawWindowBuffered(FWindow->Handle());
}

void TTBView::InvalidatePositions() {
    // Further calls do nothing until a layout has run again, so a series of changes costs one
    // invalidation.
    if (!FValidated) return;
    FValidated = false;
    if (FWindow && FWindow->HandleAllocated()) InvalidateRect(FWindow->Handle(), nullptr, TRUE);
}

void TTBView::ValidatePositions() {
    if (!FValidated) UpdatePositions();
}

void TTBView::TryValidatePositions() {
    auto Loading = [](const TComponent* C) { return C && C->ComponentState().Contains(csLoading); };
    // While an update is open, or the parent item or its owner is still loading, the positions
    // stay invalid and a later call has to lay out the view.
    if (FUpdating > 0 || (FParentItem && (Loading(FParentItem) || Loading(FParentItem->Owner())))) return;
    ValidatePositions();
}

// Lays out the view even if its positions are valid; ValidatePositions is the one that skips
// needless work.
TPoint TTBView::UpdatePositions() {
    TPoint ContentSize{0, 0};
    PerformLayout(ContentSize);
    return ContentSize;
}

void TTBView::EndUpdate() {
    // With nested updates only the outermost end triggers the layout.
    if (--FUpdating == 0) TryValidatePositions();
}
