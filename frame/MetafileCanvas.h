// A canvas that records into an enhanced metafile.
#pragma once

#include "frame/GraphicFiles.h"

// Records what is drawn on it, in the units of ReferenceDevice (the screen
// when it is 0); freeing the canvas hands the recording to the metafile.
class TMetafileCanvas : public TCanvas {
public:
    TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice);
    ~TMetafileCanvas() override;
    TMetafileCanvas(const TMetafileCanvas&) = delete;
    TMetafileCanvas& operator=(const TMetafileCanvas&) = delete;

private:
    TMetafile* FMetafile;
};
