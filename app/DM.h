// The data module: the components the forms and tray icons share.
#pragma once

#include "frame/Forms.h"

class TDM : public TDataModule {
public:
    explicit TDM(TComponent* AOwner) : TDataModule(AOwner) {}
};

extern TDM* DM;
