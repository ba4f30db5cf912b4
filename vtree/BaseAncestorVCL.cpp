#include "vtree/BaseAncestorVCL.h"

// The tree's own format is rendered by the data transfer layer; every format
// that reaches this layer is the application's.
HRESULT TVTBaseAncestorVcl::RenderOLEData(const FORMATETC& FormatEtcIn, STGMEDIUM& Medium, bool ForClipboard) {
    return DoRenderOLEData(FormatEtcIn, Medium, ForClipboard);
}

// Only the item object listens; there is none until a client asks for one.
void TVTBaseAncestorVcl::NotifyAccessibilityEvent(DWORD Event) {
    if (FAccessibleItem) NotifyWinEvent(Event, Handle(), OBJID_CLIENT, CHILDID_SELF);
}

TBrush* TVTBaseAncestorVcl::PrepareLineBrush(TBrush* Brush, const TBrushPattern& Bits) {
    if (!Brush) Brush = new TBrush;
    Brush->SetPattern(Bits);
    return Brush;
}

void TVTBaseAncestorVcl::SetWindowTheme(const String&) {}

void TVTBaseAncestorVcl::CopyToClipboard() {}

void TVTBaseAncestorVcl::CutToClipboard() {}
