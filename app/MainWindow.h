// The settings window, which is the program's main window.
#pragma once

#include "frame/Forms.h"

class TfMain : public TForm {
public:
    explicit TfMain(TComponent* AOwner);

protected:
    void FormCreate(TObject* Sender);
};

extern TfMain* fMain;
