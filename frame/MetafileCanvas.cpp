#include "MetafileCanvas.h"

#include "SysUtils.h"

TMetafileCanvas::TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice) : FMetafile(AMetafile) {
    HDC Screen = ReferenceDevice ? nullptr : GetDC(nullptr);
    HDC Reference = ReferenceDevice ? ReferenceDevice : Screen;
    // A metafile with a size keeps that frame whatever is drawn beyond it;
    // the frame is in hundredths of a millimetre.
    const int32_t W = AMetafile->Width(), H = AMetafile->Height();
    const RECT Frame{0, 0, MulDiv(W, GetDeviceCaps(Reference, HORZSIZE) * 100, GetDeviceCaps(Reference, HORZRES)),
                     MulDiv(H, GetDeviceCaps(Reference, VERTSIZE) * 100, GetDeviceCaps(Reference, VERTRES))};
    HDC DC = CreateEnhMetaFileW(Reference, nullptr, W > 0 && H > 0 ? &Frame : nullptr, nullptr);
    if (Screen) ReleaseDC(nullptr, Screen);
    if (!DC) throw EOutOfResources(L"Out of system resources");
    SetHandle(DC);
}

TMetafileCanvas::~TMetafileCanvas() {
    HDC DC = Handle();
    SetHandle(nullptr);
    FMetafile->SetHandle(CloseEnhMetaFile(DC));
}
