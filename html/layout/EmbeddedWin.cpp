// Embedded controls on the display: the panels, nested viewers, progress
// bars and meters that embedded objects place on the viewer's paint panel,
// their moves with the page, and their print copies.
#include <windows.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "frame/Graphics.h"
#include "frame/SysUtils.h"
#include "html/input/URLSubs.h"
#include "html/layout/CanvasToolsScope.h"
#include "html/layout/Document.h"
#include "html/layout/EmbeddedControls.h"
#include "html/layout/StyleElementsWin.h"

namespace {

// Controls wait out of sight until the first paint puts them in place.
constexpr int32_t ParkedPosition = -4000;

// The value of an integer attribute; Default when its text is no integer.
int32_t IntegerAttribute(const TAttribute& A, int32_t Default) {
    int32_t Value;
    return TryStrToInt(Trim(A.Name), Value) ? Value : Default;
}

// The documents whose frames are loading now, outermost first: nested loads
// run inside the parse of the page that holds the frame.
std::vector<String>& FramingDocuments() {
    static std::vector<String> Names;
    return Names;
}

String DocumentName(const String& Url) {
    String Name, Fragment;
    SplitUrlFragment(Url, Name, Fragment);
    return Name;
}

// Whether a frame of Containing may load Url: not deeper than MaxDepth
// frames, and not a document open above it (a page framing itself, or one
// framing its own framer).
bool MayLoadFrame(const String& Containing, const String& Url, size_t MaxDepth) {
    const std::vector<String>& Above = FramingDocuments();
    if (Above.size() >= MaxDepth) return false;
    const String Name = DocumentName(Url);
    if (SameText(Name, DocumentName(Containing))) return false;
    return std::none_of(Above.begin(), Above.end(), [&](const String& Open) { return SameText(Name, Open); });
}

// Marks Containing as framing for the life of a nested load, and keeps the
// parser's state of its document as it was.
class TNestedLoadScope {
public:
    TNestedLoadScope(ThtDocument& Doc, const String& Containing)
        : FDoc(Doc), FForm(Doc.FCurrentForm), FStyle(Doc.FCurrentStyle), FNoBreak(Doc.FNoBreak) {
        FramingDocuments().push_back(DocumentName(Containing));
    }
    TNestedLoadScope(const TNestedLoadScope&) = delete;
    TNestedLoadScope& operator=(const TNestedLoadScope&) = delete;
    ~TNestedLoadScope() {
        FramingDocuments().pop_back();
        FDoc.FCurrentForm = FForm;
        FDoc.FCurrentStyle = FStyle;
        FDoc.FNoBreak = FNoBreak;
    }

private:
    ThtDocument& FDoc;
    THtmlForm* FForm;
    TFontStyles FStyle;
    bool FNoBreak;
};

}  // namespace

// ---- ThvPanel and ThvMeter ---------------------------------------------------------------

void ThvPanel::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    TPanel::SetVisible(Value);
}

void ThvMeter::SetPosition(int32_t Value) {
    if (Value == Position()) return;
    // Setting a position from above takes effect at once, where the system
    // animates a bar that grows; at the top the range is widened for that.
    if (Value < Max()) {
        TProgressBar::SetPosition(Value + 1);
        TProgressBar::SetPosition(Value);
    } else {
        const int32_t Top = Max();
        const int32_t Above = Top < std::numeric_limits<int32_t>::max() ? Top + 1 : Top;
        SetMax(Above);
        TProgressBar::SetPosition(Above);
        TProgressBar::SetPosition(Value);
        SetMax(Top);
    }
    UpdateBarColor();
}

void ThvMeter::SetLow(double Value) {
    if (Value == FLow) return;
    if (Min() < Value && Value < FHigh && Value < Max()) FLow = Value;
    UpdateBarColor();
}

void ThvMeter::SetHigh(double Value) {
    if (Value == FHigh) return;
    if (Value < Max() && Value > FLow && Value > Min()) FHigh = Value;
    UpdateBarColor();
}

void ThvMeter::SetOptimum(double Value) { FOptimum = Value; }

void ThvMeter::SetLowColor(TColor Value) {
    if (Value == FLowColor) return;
    FLowColor = Value;
    UpdateBarColor();
}

void ThvMeter::SetHighColor(TColor Value) {
    if (Value == FHighColor) return;
    FHighColor = Value;
    UpdateBarColor();
}

void ThvMeter::UpdateBarColor() {
    if (FLow > Position())
        SetBarColor(FLowColor);
    else if (Position() > FHigh)
        SetBarColor(FHighColor);
    else
        SetBarColor(clBlue);
}

// ---- TControlObj -----------------------------------------------------------------------

void TControlObj::ResizeHostedControl() const {
    if (TControl* Control = HostedControl()) Control->SetBounds(Control->Left(), Control->Top(), ClientWidth(), ClientHeight());
}

void TControlObj::PlaceNewControl(TControl* Control) const {
    Control->SetBounds(ParkedPosition, ParkedPosition, SetWidth, SetHeight);
    Control->SetStyleElements(ControlStyleElements(FDocument->StyleElements()));
    if (auto* Windowed = dynamic_cast<TWinControl*>(Control)) Windowed->SetParent(HostPanel());
}

void TControlObj::DrawInline(TCanvas* Canvas, int32_t X, int32_t Y, int32_t YBaseline, TFontObj* FO) {
    TSizeableObj::DrawInline(Canvas, X, Y, YBaseline, FO);
    if (!IsPrintCopy()) {
        if (TControl* Control = HostedControl()) Control->SetBounds(X, Y, Control->Width(), Control->Height());
        return;
    }
    const TCanvasToolsScope Tools(Canvas);
    if (FO) Canvas->Pen()->SetColor(FDocument->ThemedColorToRGB(FO->TheFont.Color(), htseFont));
    const TColor Background = HostedBackground();
    if (Background == clNone) {
        Canvas->Brush()->SetStyle(bsClear);  // nothing to fill with: the frame alone
    } else {
        Canvas->Brush()->SetColor(FDocument->ThemedColorToRGB(Background, htseClient));
        Canvas->Brush()->SetStyle(bsSolid);
    }
    Canvas->Rectangle(TRect{X, Y, X + ClientWidth(), Y + ClientHeight()});
    if (FAlt.empty()) return;
    Canvas->Font()->SetName(L"Arial");
    Canvas->Font()->SetSize(8);
    Canvas->Brush()->SetStyle(bsClear);
    DrawWordBreakText(Canvas, X + 5, Y + 5, X + ClientWidth() - 5, Y + ClientHeight() - 5, FAlt);
}

// ---- TPanelObj ---------------------------------------------------------------------------

void TPanelObj::CreatePanel(const String& AName, const String& AType, const String& ASrc) {
    TWinControl* Host = ClaimHostPanel();
    if (!Host) return;
    Panel = new ThvPanel(Host);
    PlaceNewControl(Panel);
    Panel->SetBevelOuter(bvNone);
    Panel->SetBorderStyle(bsSingle);
    Panel->SetColor(clWhite);
    Panel->SetParentFont(false);
    try {
        Panel->SetName(AName);
    } catch (const EComponentError&) {
        // Not a component name: the panel stays unnamed.
    }
    Panel->SetCaption(String());
    if (!ObjectTag && FDocument->PanelCreateEvent)
        FDocument->PanelCreateEvent(dynamic_cast<TObject*>(FDocument->TheOwner), AName, AType, ASrc, Panel);
    // The application may have resized it.
    SetWidth = Panel->Width();
    SetHeight = Panel->Height();
}

void TPanelObj::FreePanel() {
    if (!Panel) return;
    if (FDocument && FDocument->PanelDestroyEvent)
        FDocument->PanelDestroyEvent(dynamic_cast<TObject*>(FDocument->TheOwner), Panel);
    delete Panel;
    Panel = nullptr;
}

TColor TPanelObj::HostedBackground() const {
    const ThvPanel* Shown = Panel ? Panel : OPanel;
    return Shown ? Shown->Color() : clNone;
}

TControl* TPanelObj::HostedControl() const { return Panel; }

void TPanelObj::Hide() {
    if (Panel) Panel->TPanel::Hide();
}

void TPanelObj::DrawInline(TCanvas* Canvas, int32_t X, int32_t Y, int32_t YBaseline, TFontObj* FO) {
    TControlObj::DrawInline(Canvas, X, Y, YBaseline, FO);
    if (!IsPrintCopy()) {
        if (Panel) Panel->TPanel::SetVisible(Panel->Visible());
        return;
    }
    if (OPanel && OPanel->Visible() && PanelPrintEvent) PrintPanel(Canvas, X, Y);
}

void TPanelObj::PrintPanel(TCanvas* Canvas, int32_t X, int32_t Y) const {
    TBitmap Bitmap(ClientWidth(), ClientHeight());
    // The live panel takes the printed size while the application paints it.
    struct TSizeBack {
        ThvPanel* Panel;
        int32_t Width, Height;
        ~TSizeBack() { Panel->SetBounds(Panel->Left(), Panel->Top(), Width, Height); }
    } Back{OPanel, OPanel->Width(), OPanel->Height()};
    OPanel->SetBounds(OPanel->Left(), OPanel->Top(), ClientWidth(), ClientHeight());
    PanelPrintEvent(OSender, OPanel, &Bitmap);
    PrintBitmapStretched(Canvas, X, Y, ClientWidth(), ClientHeight(), &Bitmap);
}

// ---- TFrameObj ---------------------------------------------------------------------------

TFrameObj::~TFrameObj() {
    if (FOwnsViewer) delete FViewer;
}

void TFrameObj::CreateViewer() {
    TWinControl* Host = ClaimHostPanel();
    if (!Host) return;
    FViewer = FDocument->TheOwner->CreateIFrameControl();
    if (!FViewer) {
        WindowClaim = TWindowedControlClaim();
        return;
    }
    FOwnsViewer = true;
    FViewer->Control()->SetParent(Host);
    LoadSource();
    SetWidth = FViewer->Control()->Width();
    SetHeight = FViewer->Control()->Height();
}

void TFrameObj::LoadSource() {
    const String& Containing = FDocument->TheOwner->CurrentFile();
    if (FUrl.empty() || !MayLoadFrame(Containing, FUrl, MaxFrameDepth)) return;
    const TNestedLoadScope Scope(*FDocument, Containing);
    try {
        FViewer->Load(FUrl);
    } catch (const std::exception&) {
        // A frame whose source fails to load stays empty.
    }
}

TColor TFrameObj::HostedBackground() const { return FViewer ? FViewer->DefBackground() : clNone; }

TControl* TFrameObj::HostedControl() const { return FOwnsViewer ? FViewer->Control() : nullptr; }

void TFrameObj::DrawInline(TCanvas* Canvas, int32_t X, int32_t Y, int32_t YBaseline, TFontObj* FO) {
    auto* Page = dynamic_cast<IHtmlViewer*>(FViewer);
    if (!Page) return TControlObj::DrawInline(Canvas, X, Y, YBaseline, FO);
    // Only the part of the frame that the canvas's clip leaves is drawn, in
    // a bitmap of that part's size.
    const TRect Frame{X, Y, X + ClientWidth(), Y + ClientHeight()};
    TRect Clip, Part = Frame;
    const int Kind = GetClipBox(Canvas->Handle(), &Clip);
    if (Kind == NULLREGION || (Kind != ERROR && !IntersectRect(&Part, &Frame, &Clip))) return;
    TBitmap Bitmap;
    Bitmap.SetPixelFormat(pf24bit);
    Bitmap.SetSize(RectWidth(Part), RectHeight(Part));
    TCanvas* PartCanvas = Bitmap.Canvas();
    SetWindowOrgEx(PartCanvas->Handle(), Part.left - X, Part.top - Y, nullptr);
    Page->Draw(PartCanvas, Page->VScrollBarPosition(), FViewer->Control()->Width(), ClientWidth(), ClientHeight());
    SetWindowOrgEx(PartCanvas->Handle(), 0, 0, nullptr);
    PrintBitmapStretched(Canvas, Part.left, Part.top, RectWidth(Part), RectHeight(Part), &Bitmap);
}

// ---- Progress bars and meters --------------------------------------------------------------

TProgressObj::~TProgressObj() { delete Progress; }

TControl* TProgressObj::HostedControl() const { return Progress; }

void TProgressObj::CreateBar(const TAttributeList* L) {
    TWinControl* Host = ClaimHostPanel();
    if (!Host) return;
    Progress = new TProgressBar(Host);
    PlaceNewControl(Progress);
    Progress->SetSmooth(true);
    bool Determinate = false;
    for (int32_t I = 0; L && I < L->Count(); ++I) {
        const TAttribute& A = *(*L)[I];
        if (A.Which == MaxSy) {
            // A maximum below the minimum is no range: ignored.
            const int32_t Top = IntegerAttribute(A, 100);
            if (Top >= Progress->Min()) Progress->SetMax(Top);
        } else if (A.Which == ValueSy) {
            Progress->SetPosition(IntegerAttribute(A, 0));
            Determinate = true;
        }
    }
    Progress->SetStyle(Determinate ? pbstNormal : pbstMarquee);
    SetWidth = Progress->Width();
    SetHeight = Progress->Height();
}

TMeterObj::~TMeterObj() { delete Meter; }

TControl* TMeterObj::HostedControl() const { return Meter; }

void TMeterObj::CreateMeter(const TAttributeList* L) {
    TWinControl* Host = ClaimHostPanel();
    if (!Host) return;
    Meter = new ThvMeter(Host);
    PlaceNewControl(Meter);
    Meter->SetSmooth(true);
    for (int32_t I = 0; L && I < L->Count(); ++I) {
        const TAttribute& A = *(*L)[I];
        switch (A.Which) {
        case HighSy:
            Meter->SetHigh(IntegerAttribute(A, 100));
            break;
        case LowSy:
            Meter->SetLow(IntegerAttribute(A, 0));
            break;
        case MaxSy:
            // An end that would turn the range round is ignored.
            if (const int32_t Top = IntegerAttribute(A, 100); Top >= Meter->Min()) Meter->SetMax(Top);
            break;
        case MinSy:
            if (const int32_t Bottom = IntegerAttribute(A, 0); Bottom <= Meter->Max()) Meter->SetMin(Bottom);
            break;
        case OptimumSy:
            Meter->SetOptimum(IntegerAttribute(A, 50));
            break;
        case ValueSy:
            Meter->SetPosition(IntegerAttribute(A, 0));
            break;
        default:
            break;
        }
    }
    SetWidth = Meter->Width();
    SetHeight = Meter->Height();
}
