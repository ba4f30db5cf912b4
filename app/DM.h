// The data module: the components the forms and tray icons share.
#pragma once

#include "controls/PngImageList.h"
#include "frame/Forms.h"

class TDM : public TDataModule {
public:
    explicit TDM(TComponent* AOwner);

    // The flags of the installed layouts, named by lower-case country code
    // and in the order of the layout list, so one index serves both sizes.
    TPngImageList* IL_Flag16;
    TPngImageList* IL_Flag25;
    // The indicator buttons' icons: 2 Tools, 3 Settings.
    TPngImageList* IL_16;
    // The Caps Lock and Num Lock tray lamps: item 0 for the lock off, item
    // m + 1 for the lock on in mode m (0..6).
    TPngImageList* IL_Tray_A;
    TPngImageList* IL_Tray_NumLock;
};

extern TDM* DM;
