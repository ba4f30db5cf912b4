#include "vtree/BaseAncestorVCL.h"

#include <uxtheme.h>

#include <cstring>

#include "vtree/AccessibilityFactory.h"
#include "vtree/ClipBoard.h"
#include "vtree/DataObject.h"

// Clients in other processes lose their connections to the accessible
// objects before the tree lets them go.
TVTBaseAncestorVcl::~TVTBaseAncestorVcl() {
    delete FDottedBrushTreeLines;
    for (IAccessible* Object : {FAccessibleItem, FAccessible}) {
        if (!Object) continue;
        CoDisconnectObject(Object, 0);
        Object->Release();
    }
}

void TVTBaseAncestorVcl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETOBJECT:
        WMGetObject(Message);
        return;
    }
    TCustomControl::Dispatch(Message);
}

// The registry's providers build the tree's object and its items' on the
// first request; a client asking for anything but the client area, or a
// tree without an object, gets 0.
void TVTBaseAncestorVcl::WMGetObject(TMessage& Message) {
    TVTAccessibilityFactory* Factory = TVTAccessibilityFactory::GetAccessibilityFactory();
    if (!FAccessible) FAccessible = Factory->CreateIAccessible(this);
    if (!FAccessibleItem) FAccessibleItem = Factory->CreateIAccessible(this);
    // The object id is 32 bits wide, however LParam carries it.
    const bool ClientArea = static_cast<LONG>(Message.LParam) == OBJID_CLIENT;
    Message.Result = ClientArea && FAccessible ? LresultFromObject(IID_IAccessible, Message.WParam, FAccessible) : 0;
}

bool TVTBaseAncestorVcl::RedrawWindow(const TRect* lprcUpdate, HRGN hrgnUpdate, UINT flags) {
    return ::RedrawWindow(Handle(), lprcUpdate, hrgnUpdate, flags);
}

bool TVTBaseAncestorVcl::InvalidateRect(const TRect* lpRect, bool bErase) {
    return ::InvalidateRect(Handle(), lpRect, bErase);
}

bool TVTBaseAncestorVcl::UpdateWindow() { return ::UpdateWindow(Handle()); }

bool TVTBaseAncestorVcl::ShowScrollBar(int32_t wBar, bool bShow) { return ::ShowScrollBar(Handle(), wBar, bShow); }

void TVTBaseAncestorVcl::SendWM_SETREDRAW(bool Updating) { SendMessageW(Handle(), WM_SETREDRAW, !Updating, 0); }

int32_t TVTBaseAncestorVcl::SetScrollInfo(int32_t Bar, const SCROLLINFO& ScrollInfo, bool Redraw) {
    return ::SetScrollInfo(Handle(), Bar, &ScrollInfo, Redraw);
}

bool TVTBaseAncestorVcl::GetScrollInfo(int32_t Bar, SCROLLINFO& ScrollInfo) {
    return ::GetScrollInfo(Handle(), Bar, &ScrollInfo);
}

int32_t TVTBaseAncestorVcl::GetScrollPos(int32_t Bar) { return ::GetScrollPos(Handle(), Bar); }

// The text handle is the one with the canvas's font selected. (The system's
// header names this member GetTextMetricsW, as it does the function.)
bool TVTBaseAncestorVcl::GetTextMetrics(TCanvas* Canvas, TEXTMETRICW& TextMetric) {
    return ::GetTextMetricsW(Canvas->TextHandle(), &TextMetric);
}

// The tree's own format is its node chunks: in a global block after their
// byte count, in a stream alone. Every other format is the application's.
HRESULT TVTBaseAncestorVcl::RenderOLEData(const FORMATETC& FormatEtcIn, STGMEDIUM& Medium, bool ForClipboard) {
    Medium = {};
    const bool NativeMedium = (FormatEtcIn.tymed & (TYMED_HGLOBAL | TYMED_ISTREAM)) != 0;
    if (FormatEtcIn.cfFormat != CF_VIRTUALTREE || !NativeMedium)
        return DoRenderOLEData(FormatEtcIn, Medium, ForClipboard);
    TMemoryStream Data;
    for (PVirtualNode Node : ForClipboard ? GetSortedCutCopySet(true) : GetSortedSelection(true)) WriteNode(&Data, Node);
    const auto Size = static_cast<size_t>(Data.Size());
    if (FormatEtcIn.tymed & TYMED_ISTREAM) {
        IStream* Stream = nullptr;
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &Stream))) return E_OUTOFMEMORY;
        Stream->Write(Data.Memory(), static_cast<ULONG>(Size), nullptr);
        Stream->Seek({}, STREAM_SEEK_SET, nullptr);
        Medium.tymed = TYMED_ISTREAM;
        Medium.pstm = Stream;
        return S_OK;
    }
    if (Size == 0) return E_FAIL;
    HGLOBAL Block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, Size + sizeof(int32_t));
    if (!Block) return E_OUTOFMEMORY;
    auto* Bytes = static_cast<char*>(GlobalLock(Block));
    const auto Count = static_cast<int32_t>(Size);
    std::memcpy(Bytes, &Count, sizeof(Count));
    std::memcpy(Bytes + sizeof(Count), Data.Memory(), Size);
    GlobalUnlock(Block);
    Medium.tymed = TYMED_HGLOBAL;
    Medium.hGlobal = Block;
    return S_OK;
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

void TVTBaseAncestorVcl::SetWindowTheme(const String& Theme) { ::SetWindowTheme(Handle(), Theme.c_str(), nullptr); }

void TVTBaseAncestorVcl::CopyToClipboard() { PlaceOnClipboard(tsCopyPending); }

void TVTBaseAncestorVcl::CutToClipboard() { PlaceOnClipboard(tsCutPending); }

void TVTBaseAncestorVcl::WithdrawFromClipboard() {
    if (FClipboardData && OleIsCurrentClipboard(FClipboardData) == S_OK) OleSetClipboard(nullptr);
    FClipboardData = nullptr;
}

void TVTBaseAncestorVcl::PlaceOnClipboard(TVirtualTreeState Pending) {
    if (GetSelectedCount() == 0) return;
    IDataObject* Data = new TVTDataObject(this, true);
    Data->AddRef();
    // Placing it releases an earlier object of ours, which ends its cut or copy.
    const HRESULT Placed = OleSetClipboard(Data);
    Data->Release();
    if (Placed != S_OK) return;
    FClipboardData = Data;
    MarkCutCopyNodes();
    if (Pending == tsCutPending)
        DoStateChange({tsCutPending}, {tsCopyPending});
    else
        DoStateChange({tsCopyPending});
    Invalidate();
}
