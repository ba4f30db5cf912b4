// TVTAncestorVcl: the class-library layer above the tree core; it adds the
// OLE rendering event, the paste from the clipboard and the hint window class.
#pragma once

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
