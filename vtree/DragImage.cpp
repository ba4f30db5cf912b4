/*
 * Gives the shell's drag helper the picture to show during a drag, either one the shell makes for
 * files or the caller's bitmap.
 */
#include "vtree/DragImage.h"

#include <shlobj.h>

namespace {

bool OffersFiles(IDataObject* DataObject) {
    FORMATETC Files{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    // Only asks whether file names are on offer; nothing is rendered.
    return DataObject->QueryGetData(&Files) == S_OK;
}

}  // namespace

void TVTDragImage::PrepareDrag(TBitmap* DragImage, TPoint HotSpot, IDataObject* DataObject, TColor pColorKey) {
    // Stored before the early returns, so the key is kept even when no helper is available.
    FColorKey = pColorKey;
    if (!DataObject) return;
    IDragSourceHelper* Helper = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper,
                                reinterpret_cast<void**>(&Helper))))
        return;
    IDragSourceHelper2* Helper2 = nullptr;
    if (SUCCEEDED(Helper->QueryInterface(IID_IDragSourceHelper2, reinterpret_cast<void**>(&Helper2)))) {
        // The helper expects its flags before either Initialize call.
        Helper2->SetFlags(DSH_ALLOWDROPDESCRIPTIONTEXT);
        Helper2->Release();
    }
    POINT Origin{0, 0};
    // For files the shell's own picture is tried first, without a window; other data, or a
    // failure, leads to the bitmap.
    if (!OffersFiles(DataObject) || FAILED(Helper->InitializeFromWindow(nullptr, &Origin, DataObject))) {
        SHDRAGIMAGE Image{};
        Image.sizeDragImage = {DragImage->Width(), DragImage->Height()};
        Image.ptOffset = {HotSpot.x, HotSpot.y};
        Image.hbmpDragImage = static_cast<HBITMAP>(
            CopyImage(DragImage->Handle(), IMAGE_BITMAP, DragImage->Width(), DragImage->Height(), LR_COPYRETURNORG));
        // The helper wants a plain RGB value, so a system colour is resolved first.
        Image.crColorKey = static_cast<COLORREF>(ColorToRGB(FColorKey));
        // On success the shell owns the copy.
        if (FAILED(Helper->InitializeFromBitmap(&Image, DataObject))) DeleteObject(Image.hbmpDragImage);
    }
    Helper->Release();
}
