#include "MainWindow.h"

#include "Startup.h"

TfMain* fMain = nullptr;

TfMain::TfMain(TComponent* AOwner) : TForm(AOwner) {
    SetName(L"fMain");
    SetCaption(L"Norvane");
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
}

void TfMain::FormCreate(TObject*) {
    ScreenPPI = Screen->PixelsPerInch();
    IsStarting = false;
}
