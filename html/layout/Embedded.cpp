// Embedded controls in the layout: the attributes of panels, inline frames,
// progress bars and meters, and their sizes in a line. The windowed controls
// themselves are made, moved and printed on Windows (EmbeddedWin.cpp).
#include <algorithm>

#include "frame/SysUtils.h"
#include "html/layout/Document.h"

namespace {

// The sizes controls are made with when the element gives none.
constexpr int32_t PanelWidth = 30, PanelHeight = 20;
constexpr int32_t BarWidth = 100, BarHeight = 20;
// BORDER values are clamped to this: 25 gives 10, and -3 gives 0.
constexpr int32_t MaxPanelBorder = 10;

}  // namespace

// ---- TControlObj -----------------------------------------------------------------------

TControlObj::TControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop,
                         bool AObjectTag)
    : TSizeableObj(Parent, Position, L, Prop), ObjectTag(AObjectTag) {}

// Takes over the sizes but neither the control nor the window claim, so a copy does not count
// against the document's limit of windowed controls.
TControlObj::TControlObj(TCellBasic* Parent, const TControlObj& Source)
    : TSizeableObj(Parent, Source), SetWidth(Source.SetWidth), SetHeight(Source.SetHeight), ObjectTag(Source.ObjectTag) {}

// Only a positive size in pixels beats the natural one. WIDTH=200 gives 200, while 50% takes Width
// for now and is worked out in DrawLogicInline, where the available width is known.
void TControlObj::TakeNaturalSize(int32_t Width, int32_t Height) {
    SetWidth = SpecWidth > 0 && !PercentWidth ? SpecWidth : Width;
    SetHeight = SpecHeight > 0 && !PercentHeight ? SpecHeight : Height;
}

// Overrides whatever alignment and floating the base constructor read from the attributes, so it
// must run in the derived constructor's body.
void TControlObj::PlaceInLine(int32_t Width, int32_t Height) {
    VertAlign = aBottom;
    FFloating = aNone;
    TakeNaturalSize(Width, Height);
}

// Null without a document or viewer; the element then gets no control and only takes up space.
TWinControl* TControlObj::HostPanel() const {
    return FDocument && FDocument->TheOwner ? FDocument->TheOwner->PaintPanel() : nullptr;
}

// Must come before a control is made. Null means no control may be made, either for want of a
// panel or because the document's limit is reached. A caller that then fails to make one has to
// give WindowClaim back, as TFrameObj::CreateViewer does.
TWinControl* TControlObj::ClaimHostPanel() {
    TWinControl* Host = HostPanel();
    if (!Host || FDocument->WindowedControls.Full()) return nullptr;
    WindowClaim = FDocument->WindowedControls.Claim();
    return Host;
}

void TControlObj::DrawLogicInline(ThtMeasuringCanvas*, TFontObj*, int32_t AvailableWidth, int32_t AvailableHeight) {
    // A size in pixels cannot change once known; percentages follow the available space and are
    // worked out at each layout.
    if (ClientSizeKnown && !PercentWidth && !PercentHeight) return;
    CalcSize(AvailableWidth, AvailableHeight, SetWidth, SetHeight, true);
#ifdef _WIN32
    // A print copy has no live control of its own, and an empty size leaves the control as it was.
    if (!IsPrintCopy() && ClientWidth() > 0 && ClientHeight() > 0) ResizeHostedControl();
#endif
}

// ---- TPanelObj ---------------------------------------------------------------------------

TPanelObj::TPanelObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop,
                     bool AObjectTag)
    : TControlObj(Parent, Position, L, Prop, AObjectTag) {
    // Comes before CreatePanel, which gives the new panel these sizes.
    PlaceInLine(PanelWidth, PanelHeight);  // a panel never floats
    String AName, AType, ASrc;
    for (int32_t I = 0; L && I < L->Count(); ++I) {
        const TAttribute& A = *(*L)[I];
        switch (A.Which) {
        case AltSy:
            SetAlt(A.CodePage, A.Name);
            Title = A.Name;
            break;
        case BorderSy:
            // Tests the value before clamping: a negative BORDER gives width 0 but does not set
            // NoBorder.
            NoBorder = A.Value == 0;
            BorderWidth = std::clamp(A.Value, 0, MaxPanelBorder);
            break;
        case NameSy:
            AName = A.Name;
            break;
        case SrcSy:
            ASrc = A.Name;
            break;
        case TypeSy:
            AType = A.Name;
            break;
        default:
            break;
        }
    }
#ifdef _WIN32
    // Called after the loop, so the application's create event sees name, type and source whatever
    // their order in the tag.
    CreatePanel(AName, AType, ASrc);
#endif
    // The destructor takes the panel out again; copies do not enter the list.
    if (FDocument) FDocument->PanelList.Add(this);
}

// OPanel is the live element's panel, borrowed for printing and not freed here, so the source must
// outlive any drawing of the copy. The print event and its sender come from the source's document,
// the one the application set up.
TPanelObj::TPanelObj(TCellBasic* Parent, const TPanelObj& Source)
    : TControlObj(Parent, Source), UserData(Source.UserData), OPanel(Source.Panel) {
    if (const ThtDocument* Live = Source.FDocument) {
        OSender = dynamic_cast<TObject*>(Live->TheOwner);
        PanelPrintEvent = Live->PanelPrintEvent;
    }
}

TPanelObj::~TPanelObj() {
    // Leaves the list before FreePanel raises the destroy event, so a handler no longer finds the
    // dying element there.
    if (FDocument) FDocument->PanelList.Remove(this);
#ifdef _WIN32
    FreePanel();
#endif
}

std::unique_ptr<THtmlNode> TPanelObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TPanelObj>(Parent, *this);
}

// ---- TFrameObj ---------------------------------------------------------------------------

TFrameObj::TFrameObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop,
                     bool AObjectTag)
    : TControlObj(Parent, Position, L, Prop, AObjectTag) {
    // Unlike panels and bars, a frame does not call PlaceInLine and so keeps the alignment and
    // floating it was given.
    for (int32_t I = 0; L && I < L->Count(); ++I) {
        const TAttribute& A = *(*L)[I];
        switch (A.Which) {
        case AltSy:
            SetAlt(A.CodePage, A.Name);
            break;
        case FrameBorderSy:
            NoBorder = A.Value == 0;
            break;
        case MarginHeightSy:
            frMarginHeight = A.Value;
            break;
        case MarginWidthSy:
            frMarginWidth = A.Value;
            break;
        case ScrollingSy:
            // Only "no", in any case, turns scrolling off; "yes", "auto" and unknown words leave
            // it on.
            NoScroll = SameText(A.Name, L"NO");
            break;
        case SrcSy:
            FSource = Trim(A.Name);
            break;
        default:
            break;
        }
    }
    IHtmlViewer* Owner = FDocument ? FDocument->TheOwner : nullptr;
    // The address must be settled before CreateViewer, which loads it at once. An empty one leaves
    // the frame blank.
    if (!FSource.empty() && Owner) {
        if (FDocument->OnExpandName)
            FDocument->OnExpandName(dynamic_cast<TObject*>(Owner), FSource, FUrl);
        else
            FUrl = Owner->HtmlExpandFilename(FSource, String());
    }
#ifdef _WIN32
    CreateViewer();
#endif
}

// Shares the live viewer to draw its page but does not take over FOwnsViewer, so the copy neither
// deletes nor moves it. The source is not loaded again.
TFrameObj::TFrameObj(TCellBasic* Parent, const TFrameObj& Source)
    : TControlObj(Parent, Source),
      frMarginWidth(Source.frMarginWidth),
      frMarginHeight(Source.frMarginHeight),
      NoScroll(Source.NoScroll),
      FViewer(Source.FViewer),
      FSource(Source.FSource),
      FUrl(Source.FUrl) {}

std::unique_ptr<THtmlNode> TFrameObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TFrameObj>(Parent, *this);
}

// ---- Progress bars and meters --------------------------------------------------------------

TProgressObj::TProgressObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop,
                           bool AObjectTag)
    : TControlObj(Parent, Position, L, Prop, AObjectTag) {
    // CreateBar places the new bar with these sizes, so they are set first.
    PlaceInLine(BarWidth, BarHeight);
#ifdef _WIN32
    CreateBar(L);
#endif
}

// The live bar is not taken over, and so not deleted twice; a print copy is drawn as a plain
// rectangle by TControlObj::DrawInline.
TProgressObj::TProgressObj(TCellBasic* Parent, const TProgressObj& Source) : TControlObj(Parent, Source) {}

std::unique_ptr<THtmlNode> TProgressObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TProgressObj>(Parent, *this);
}

TMeterObj::TMeterObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop,
                     bool AObjectTag)
    : TControlObj(Parent, Position, L, Prop, AObjectTag) {
    PlaceInLine(BarWidth, BarHeight);
#ifdef _WIN32
    CreateMeter(L);
#endif
}

// As with progress bars, the live meter stays with its source, and the print copy shows a
// rectangle instead.
TMeterObj::TMeterObj(TCellBasic* Parent, const TMeterObj& Source) : TControlObj(Parent, Source) {}

std::unique_ptr<THtmlNode> TMeterObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TMeterObj>(Parent, *this);
}
