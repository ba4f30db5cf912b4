#include "vtree/AncestorVCL.h"

HRESULT TVTAncestorVcl::DoRenderOLEData(const FORMATETC& FormatEtcIn, STGMEDIUM& Medium, bool ForClipboard) {
    HRESULT Result = E_FAIL;
    if (OnRenderOLEData) OnRenderOLEData(this, FormatEtcIn, Medium, ForClipboard, Result);
    return Result;
}

// A read-only tree takes nothing from the clipboard; reading the clipboard's
// data object belongs to the data transfer layer, which the tree does not
// have yet, so there is nothing to paste.
bool TVTAncestorVcl::PasteFromClipboard() { return false; }

// The hint window is made by the hint layer, which the tree does not have yet.
TVirtualTreeHintWindowClass TVTAncestorVcl::HintWindowClass() { return nullptr; }
