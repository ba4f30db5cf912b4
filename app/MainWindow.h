// The settings window, which is the program's main window.
#pragma once

#include "Settings.h"
#include "frame/Forms.h"
#include "vtree/BaseTree.h"

class TfMain : public TForm, public ISettingsFormValues {
public:
    explicit TfMain(TComponent* AOwner);

    TRect MainWindowBounds() const override { return BoundsRect(); }
    void SetMainWindowLeft(int32_t Value) override { SetLeft(Value); }
    void SetMainWindowTop(int32_t Value) override { SetTop(Value); }
    // Until the switches and the desktop indicator exist, their values are
    // kept here, so that they pass through a load and a save unchanged.
    bool MinimizeSwitch(TMinimizeSwitch Switch) const override { return FMinimizeSwitches[Switch]; }
    void SetMinimizeSwitch(TMinimizeSwitch Switch, bool Checked) override { FMinimizeSwitches[Switch] = Checked; }
    TRect DesktopIndicatorBounds() const override {
        return Bounds(FDesktopIndicatorPos.x, FDesktopIndicatorPos.y, 0, 0);
    }
    void SetDesktopIndicatorLeft(int32_t Value) override { FDesktopIndicatorPos.x = Value; }
    void SetDesktopIndicatorTop(int32_t Value) override { FDesktopIndicatorPos.y = Value; }

    // Rebuilds the three per-language trees, one row per installed layout
    // with its colours from AppSettings, and the data module's flag lists.
    // A country without a flag picture shows the "XX" flag.
    void LoadKeyboardLayouts();

    // Per-language colours, one TLangsData row per installed layout.
    TBaseVirtualTree* vstLang_DesktopIndicator;
    TBaseVirtualTree* vstLang_DesktopBorder;
    TBaseVirtualTree* vstLang_MouseIndicator;

protected:
    void FormCreate(TObject* Sender);

private:
    bool FMinimizeSwitches[4] = {false, true, true, true};
    TPoint FDesktopIndicatorPos{};
};

extern TfMain* fMain;
