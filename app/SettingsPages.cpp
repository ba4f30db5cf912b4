// The settings pages but the exclude list: their controls, the fills and the
// read-back, the change handlers, the Resets, autorun, the tray icons and
// the border preview.
#include "SettingsPages.h"

#include "DM.h"
#include "KeyboardLayouts.h"
#include "MainWindow.h"
#include "Overlays.h"
#include "Startup.h"
#include "frame/Registry.h"

// The Run key, whose commands Windows starts at logon. swAutorunClick writes under it and
// ReadAutorunState reads it, so both must use this one path.
String AutorunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

namespace {

// ---- Layout -------------------------------------------------------------------

// Lays a page's controls out row by row, left to right within a row.
class TPageRows {
public:
    // Rows start Left design pixels in.
    TPageRows(TfMain* Owner, TWinControl* Parent, int32_t Left = 16) : FOwner(Owner), FParent(Parent), FLeft(Left) {}

    // Starts a row below the last, Indent further in.
    TPageRows& Row(int32_t Indent = 0) {
        // Must be called before the first control, as FTop starts one row above the page. The
        // first call gives a top of 8, the next 38, then 68. FX is set anew, so an indent holds
        // for one row only.
        FTop += FRowHeight;
        FX = FLeft + Indent;
        return *this;
    }
    TLabel* Text(const String& Caption) {
        auto* Label = Make<TLabel>(L"", 0, 3);
        // Make has already moved FX on by the width of the label without its caption. FX is
        // therefore worked out again from the final width, or the next control would overlap a
        // long text.
        Label->SetCaption(Caption);  // sizes it
        FX = Label->Left() + Label->Width() + 8;
        return Label;
    }
    TNvSwitch* Switch(const String& Name, const String& Caption, TNotifyEvent OnClick) {
        // A width of 0 keeps the switch's own size. The caption becomes a separate label to its
        // right, and only the switch is returned.
        auto* Switch = Place(new TNvSwitch(FOwner), Name, 0, 0);
        Switch->OnClick = std::move(OnClick);
        if (!Caption.empty()) Text(Caption);
        return Switch;
    }
    TNumberBox* Number(const String& Name, int32_t Min, int32_t Max, int32_t Value, TNotifyEvent OnChangeValue) {
        auto* Box = Make<TNumberBox>(Name, 70, 0);
        // The limits go in before the value, and the handler comes last. In that order the
        // starting value is set while no handler is attached, so building a page does not save it.
        Box->SetMinValue(Min);
        Box->SetMaxValue(Max);
        Box->SetValue(Value);
        Box->SetUseMouseWheel(true);
        Box->OnChangeValue = std::move(OnChangeValue);
        return Box;
    }
    TColorPickerButton* Color(const String& Name, const String& Caption, TNotifyEvent OnChange, TNotifyEvent OnClick) {
        // The caption stands to the left of its button, unlike a switch's. The button's name is
        // the only one set; the label stays nameless.
        Text(Caption);
        auto* Button = Make<TColorPickerButton>(Name, 60, 0);
        Button->SetHeight(22);
        Button->SetFlat(true);
        Button->SetPopupSpacing(8);
        Button->SetShowSystemColors(true);
        Button->OnChange = std::move(OnChange);
        Button->OnClick = std::move(OnClick);
        return Button;
    }
    TCheckBox* Check(const String& Name, const String& Caption, TNotifyEvent OnClick) {
        // The fixed width is what lets CreateDesktopBorderPage work out its columns from
        // SideBoxWidth. The box is checked before its handler is attached, so this raises no save.
        auto* Box = Make<TCheckBox>(Name, SideBoxWidth, 0);
        Box->SetCaption(Caption);
        Box->SetChecked(true);
        Box->OnClick = std::move(OnClick);
        return Box;
    }
    TSpeedButton* Button(const String& Name, const String& Caption, TNotifyEvent OnClick) {
        auto* Button = Make<TSpeedButton>(Name, 90, 0);
        Button->SetHeight(26);
        Button->SetCaption(Caption);
        Button->OnClick = std::move(OnClick);
        return Button;
    }

    // Leaves Width design pixels empty in the row.
    void Skip(int32_t Width) { FX += Width; }
    // The top of the current row.
    int32_t Top() const { return FTop; }

    // The width of a side's check box.
    static constexpr int32_t SideBoxWidth = 70;

    // A control of the row's height at the row's next place, Width wide
    // (its own width when 0), Down lower than the row.
    template <class T>
    T* Make(const String& Name, int32_t Width, int32_t Down) {
        // FOwner is passed as the owner and nothing here deletes the control; the returned pointer
        // is for the form's fields.
        return Place(new T(FOwner), Name, Width, Down);
    }
    // Control, made by the caller, at the row's next place.
    template <class T>
    T* Place(T* Control, const String& Name, int32_t Width, int32_t Down) {
        if (!Name.empty()) Control->SetName(Name);
        // The parent is set before the bounds, because the bounds are meant relative to it.
        Control->SetParent(FParent);
        Control->SetBounds(FX, FTop + Down, Width ? Width : Control->Width(), Control->Height());
        // Moves on by the width the control really has, plus a gap of 8, so that a control that
        // chose its own width is cleared too.
        FX += Control->Width() + 8;
        return Control;
    }

private:
    TfMain* FOwner;
    TWinControl* FParent;
    int32_t FLeft;
    // Must stay declared above FTop: members are initialised in the order of declaration, and
    // FTop's starting value, 8 - 30 = -22, is worked out from this one.
    int32_t FRowHeight = 30;
    int32_t FTop = 8 - FRowHeight;  // the first row starts 8 down
    int32_t FX = 0;
};

// The page's settings area below what the page already holds.
TPanel* NewSettingsPanel(TfMain* Owner, TWinControl* Page, int32_t Height) {
    auto* Panel = new TPanel(Owner);
    Panel->SetBevelOuter(bvNone);
    Panel->SetParent(Page);
    Panel->SetAlign(alTop);
    Panel->SetHeight(Height);
    // Controls aligned to the top are stacked by their Top. A value as large as the page's height
    // puts the panel after those already there, and the alignment then gives it its real place.
    Panel->SetTop(Page->Height());  // below the preview
    return Panel;
}

// The bottom strip of a page with its Reset button.
TSpeedButton* NewResetButton(TfMain* Owner, TWinControl* Page, const String& Name, TNotifyEvent OnClick) {
    auto* Strip = new TPanel(Owner);
    Strip->SetBevelOuter(bvNone);
    Strip->SetParent(Page);
    Strip->SetAlign(alBottom);
    // Room for one row: the first row starts 8 down and the button is 26 high, 34 in all.
    Strip->SetHeight(34);
    // The rows object is only a cursor for placing; the controls it makes live on after it goes
    // out of scope.
    TPageRows Rows(Owner, Strip);
    return Rows.Row().Button(Name, L"Reset", std::move(OnClick));
}

// ---- Controls and settings ------------------------------------------------------

// A control's value as the settings keep it, both ways.
void Put(TNvSwitch* Control, bool Value) { Control->SetChecked(Value); }
void Put(TCheckBox* Control, bool Value) { Control->SetChecked(Value); }
void Put(TNumberBox* Control, int32_t Value) { Control->SetValue(Value); }
void Put(TColorPickerButton* Control, TColor Value) { Control->SetSelectionColor(Value); }
void Put(TSkRadioGroup* Control, int32_t Value) { Control->SetItemIndex(Value); }
void Put(TComboBox* Control, int32_t Value) { Control->SetItemIndex(Value); }
void Take(TNvSwitch* Control, bool& Value) { Value = Control->Checked(); }
void Take(TCheckBox* Control, bool& Value) { Value = Control->Checked(); }
void Take(TNumberBox* Control, int32_t& Value) { Value = Control->Value(); }
void Take(TColorPickerButton* Control, TColor& Value) { Value = Control->SelectionColor(); }
void Take(TSkRadioGroup* Control, int32_t& Value) { Value = Control->ItemIndex(); }
void Take(TComboBox* Control, int32_t& Value) { Value = Control->ItemIndex(); }

// Generic, so that one walk can hand over controls of different types; the control's type then
// picks the overload of Put. Each walk is also built with ReadBack, where Take needs a reference
// of the exact type, so a control paired with a setting of another type does not compile.
const auto Fill = [](auto* Control, auto& Value) { Put(Control, Value); };
const auto ReadBack = [](auto* Control, auto& Value) { Take(Control, Value); };

// Each page's controls with their settings, one walk for both directions.
template <class TVisit>
void VisitDesktopIndicatorPage(TfMain& F, TSettings& S, TVisit Visit) {
    // A setting left out of this walk would be neither shown nor read back, so a new control needs
    // its line here. The per-language colours are not in it: they come from the trees through
    // LangTreesToSettings.
    Visit(F.edBorderWidth, S.BorderWidth);
    Visit(F.swShowTime, S.IsShowTime);
    Visit(F.swShowDate, S.IsShowDate);
    Visit(F.swShowDesktopIndicator, S.IsShowDesktopIndicator);
    Visit(F.btnColor_Time_Font, S.Panel_Time_Font_Color);
    Visit(F.btnColor_Time_Background, S.Panel_Time_Color);
    Visit(F.btnColor_Date_Font, S.Panel_Date_Font_Color);
    Visit(F.btnColor_Date_Background, S.Panel_Date_Color);
    Visit(F.btnColor_Led_Off, S.Color_Led_Off);
    Visit(F.btnColor_Led_On, S.Color_Led_On);
    Visit(F.btnColor_Main_Font, S.Color_Main_Font);
    Visit(F.btnColor_Main_Background, S.Color_Main_Background);
    Visit(F.swColorsByLang, S.IsColorsByLang);
    Visit(F.swTransparent, S.IsTransparent);
    Visit(F.edTransparent, S.TransparentValue);
}

// The check boxes are visited whether or not their border's switch is on, so the choice of sides
// outlasts switching the border off and on.
template <class TVisit>
void VisitDesktopBorderPage(TfMain& F, TSettings& S, TVisit Visit) {
    Visit(F.edDesktopBorderWidth, S.DesktopBorderWidth);
    Visit(F.swShowWorkareaBorder, S.IsShowWorkareaBorder);
    Visit(F.cbShowWorkareaBorder_L, S.ShowWorkareaBorder_L);
    Visit(F.cbShowWorkareaBorder_R, S.ShowWorkareaBorder_R);
    Visit(F.cbShowWorkareaBorder_T, S.ShowWorkareaBorder_T);
    Visit(F.cbShowWorkareaBorder_B, S.ShowWorkareaBorder_B);
    Visit(F.swShowTaskbarBorder, S.IsShowTaskbarBorder);
    Visit(F.cbShowTaskbarBorder_L, S.ShowTaskbarBorder_L);
    Visit(F.cbShowTaskbarBorder_R, S.ShowTaskbarBorder_R);
    Visit(F.cbShowTaskbarBorder_T, S.ShowTaskbarBorder_T);
    Visit(F.cbShowTaskbarBorder_B, S.ShowTaskbarBorder_B);
}

// Pairs the page with the MouseIndicator_ fields, which are separate from the desktop indicator's
// although the two pages look alike. Mixing the two sets up would compile, as the types agree.
template <class TVisit>
void VisitMouseIndicatorPage(TfMain& F, TSettings& S, TVisit Visit) {
    Visit(F.swShowMouseIndicator, S.MouseIndicator_IsShow);
    Visit(F.swMouseIndicatorAutoHide, S.MouseIndicator_IsAutoHide);
    Visit(F.edMouseIndicatorAutoHideSec, S.MouseIndicator_AutoHideSec);
    Visit(F.swTransparent_MouseIndicator, S.MouseIndicator_IsTransparent);
    Visit(F.edTransparent_MouseIndicator, S.MouseIndicator_TransparentValue);
    Visit(F.swColorsByLang_MouseIndicator, S.MouseIndicator_IsColorsByLang);
    Visit(F.swShowTime_MouseIndicator, S.MouseIndicator_IsShowTime);
    Visit(F.btnColor_MouseIndicator_Time_Font, S.MouseIndicator_Panel_Time_Font_Color);
    Visit(F.btnColor_MouseIndicator_Time_Background, S.MouseIndicator_Panel_Time_Color);
    Visit(F.swShowWinInfo_MouseIndicator, S.MouseIndicator_IsWindowInfo);
    Visit(F.btnColor_MouseIndicator_Led_Off, S.MouseIndicator_Color_Led_Off);
    Visit(F.btnColor_MouseIndicator_Led_On, S.MouseIndicator_Color_Led_On);
    Visit(F.btnColor_MouseIndicator_Main_Font, S.MouseIndicator_Color_Main_Font);
    Visit(F.btnColor_MouseIndicator_Main_Background, S.MouseIndicator_Color_Main_Background);
}

// The radio groups count from 0, so "Mode 1" is stored as 0 and "Mode 7" as 6. With no button
// chosen an item index is -1 by custom, which is why the group gets a choice when it is made.
template <class TVisit>
void VisitTrayPage(TfMain& F, TSettings& S, TVisit Visit) {
    Visit(F.sw_TrayShowCapsLockIndicator, S.SystemTrayIndicator_IsShowCapsLockIndicator);
    Visit(F.grTray_CAPS_Mode, S.SystemTrayIndicator_CapsLockIndicatorMode);
    Visit(F.sw_TrayShowNumLockIndicator, S.SystemTrayIndicator_IsShowNumLockIndicator);
    Visit(F.grTray_NumLock_Mode, S.SystemTrayIndicator_NumLockIndicatorMode);
}

template <class TVisit>
void VisitCaretPage(TfMain& F, TSettings& S, TVisit Visit) {
    Visit(F.swShowCaretIndicator, S.CaretIndicator_IsShow);
    Visit(F.swShowCaretIndicatorCapsNum, S.CaretIndicator_IsShowCapsNum);
    Visit(F.swCaretIndicatorAutoHide, S.CaretIndicator_IsAutoHide);
    Visit(F.edCaretIndicatorAutoHideValue, S.CaretIndicator_AutoHideSec);
    Visit(F.swCaretIndicatorTransparent, S.CaretIndicator_IsTransparent);
    Visit(F.edCaretIndicatorTransparentValue, S.CaretIndicator_TransparentValue);
    // The box's item index is the stored value itself, so the order of the items added in
    // CreateCaretPage is part of the file's meaning.
    Visit(F.cbCaretIndicatorPosition, S.CaretIndicator_Positon);
}

// The rows of a language tree in order.
template <class TVisitRow>
void ForEachLangRow(TVirtualStringTree& Tree, TVisitRow Visit) {
    // Each row is passed by reference into the tree's own data, so a visitor can change it in
    // place, as the desktop indicator's Reset does. The tree is not told; repainting is up to the
    // caller.
    for (PVirtualNode Node = Tree.GetFirst(); Node; Node = Tree.GetNext(Node)) Visit(*Tree.GetNodeData<TLangsData>(Node));
}

}  // namespace

// ---- Fill and read-back -------------------------------------------------------------

void TSettings::FillDesktopIndicatorPage(TfMain& Form) {
    // The page's handlers hand this flag to SavePages. Without it the first control set could save
    // at once, and ReadFromUI would copy the controls not yet filled over the loaded settings. The
    // guard needs a name: a nameless temporary would end before the walk starts.
    TFillingPage Filling(IsFillingDesktopIndicatorPage);
    VisitDesktopIndicatorPage(Form, *this, Fill);
}

void TSettings::FillDesktopBorderPage(TfMain& Form) {
    TFillingPage Filling(IsFillingDesktopBorderPage);
    VisitDesktopBorderPage(Form, *this, Fill);
}

void TSettings::FillMouseIndicatorPage(TfMain& Form) {
    // Guards this page only. A change handler of another page tests its own flag and would still
    // save.
    TFillingPage Filling(IsFillingMouseIndicatorPage);
    VisitMouseIndicatorPage(Form, *this, Fill);
}

void TSettings::FillTrayPage(TfMain& Form) {
    TFillingPage Filling(IsFillingTrayPage);
    VisitTrayPage(Form, *this, Fill);
}

void TSettings::FillCaretPage(TfMain& Form) {
    TFillingPage Filling(IsFillingCaretPage);
    VisitCaretPage(Form, *this, Fill);
}

// Reads all pages, even when a single control has changed. The pages must therefore have been
// filled before a handler gets here, or their starting states would replace the loaded settings.
void TSettings::ReadFromUI(TfMain& Form) {
    VisitDesktopIndicatorPage(Form, *this, ReadBack);
    VisitDesktopBorderPage(Form, *this, ReadBack);
    VisitMouseIndicatorPage(Form, *this, ReadBack);
    Form.LangTreesToSettings();
    ReadExcludePages(Form);
    VisitTrayPage(Form, *this, ReadBack);
    VisitCaretPage(Form, *this, ReadBack);
}

// ---- The pages' controls ----------------------------------------------------------

namespace {

// Indexed by TMinimizeSwitch, in the same order as the file keys in Settings.cpp. Pointers to
// members are used because the controls do not exist yet when this table is set up.
TNvSwitch* TfMain::* const MinimizeSwitchControls[] = {&TfMain::swMinimizedOnStart, &TfMain::swMinimizedOnClose,
                                                        &TfMain::swMinimizedToTray, &TfMain::swMinimizedOnEsc};

}  // namespace

// Needs the controls of CreateCommonPage. Saving asks through here, so a save before that would
// follow a pointer to no switch.
bool TfMain::MinimizeSwitch(TMinimizeSwitch Switch) const { return (this->*MinimizeSwitchControls[Switch])->Checked(); }

void TfMain::SetMinimizeSwitch(TMinimizeSwitch Switch, bool Checked) {
    // Loading sets the switches one by one. The flag keeps swMinimizedClick from saving in
    // between, which would write a file from settings only partly read.
    TFillingPage Filling(FFillingCommonPage);
    (this->*MinimizeSwitchControls[Switch])->SetChecked(Checked);
}

// Builds the controls with fixed starting states and reads no settings; the Fill methods put the
// real values in later. It has to run before any of them, as they use the fields set here.
void TfMain::CreateSettingsPages() {
    CreateCommonPage();
    CreateDesktopIndicatorPage();
    CreateDesktopBorderPage();
    CreateMouseIndicatorPage();
    CreateExcludePage();
    CreateTrayPage();
    CreateCaretPage();
}

void TfMain::CreateCommonPage() {
    TPageRows Rows(this, NewSettingsPanel(this, Panel_Common, 200));
    // The handlers capture the form itself, so they are good for as long as the form is.
    swAutorun = Rows.Row().Switch(L"swAutorun", L"Autorun on Windows Start", [this](TObject* S) { swAutorunClick(S); });
    const auto Minimized = [this](TObject* S) { swMinimizedClick(S); };
    swMinimizedOnStart = Rows.Row().Switch(L"swMinimizedOnStart", L"Minimize On Start", Minimized);
    swMinimizedOnClose = Rows.Row().Switch(L"swMinimizedOnClose", L"Minimize On Close", Minimized);
    swMinimizedToTray = Rows.Row(24).Switch(L"swMinimizedToTray", L"Minimize To System Tray", Minimized);
    swMinimizedOnEsc = Rows.Row().Switch(L"swMinimizedOnEsc", L"Minimize On [Escape] Key", Minimized);
    // Starting states only. A load that finds the keys replaces them through SetMinimizeSwitch.
    for (TNvSwitch* Switch : {swMinimizedOnClose, swMinimizedToTray, swMinimizedOnEsc}) Switch->SetChecked(true);
}

void TfMain::CreateDesktopIndicatorPage() {
    // One handler serves all switches of the page although it bears the name of one. That is
    // enough because a save reads every control anyway and need not know which one changed.
    const auto Changed = [this](TObject* S) { swShowTimeClick(S); };
    const auto Number = [this](TObject* S) { edBorderWidthChangeValue(S); };
    const auto Color = [this](TObject* S) { btnColor_Time_FontChange(S); };
    const auto Pick = [this](TObject* S) { btnColor_Time_FontClick(S); };
    // Eight rows fit: the last starts at 8 + 7 * 30 = 218 and ends at 248. Another row needs a
    // taller panel.
    TPageRows Rows(this, NewSettingsPanel(this, Panel_DesktopIndicator, 250));
    swShowDesktopIndicator = Rows.Row().Switch(L"swShowDesktopIndicator", L"Show Desktop Indicator", Changed);
    Rows.Row().Text(L"Border Width (0-3)");
    // The limits here are the ones Exchange enforces on BorderWidth after a load, and the next
    // number box matches TransparentValue likewise. Changing a range means changing both places,
    // and the caption.
    edBorderWidth = Rows.Number(L"edBorderWidth", 0, 3, 2, Number);
    swTransparent = Rows.Row().Switch(L"swTransparent", L"Transparent (100-255)", Changed);
    edTransparent = Rows.Number(L"edTransparent", 100, 255, 200, Number);
    swShowTime = Rows.Row().Switch(L"swShowTime", L"Show Time", Changed);
    btnColor_Time_Font = Rows.Color(L"btnColor_Time_Font", L"Font Color:", Color, Pick);
    btnColor_Time_Background = Rows.Color(L"btnColor_Time_Background", L"Background Color:", Color, Pick);
    swShowDate = Rows.Row().Switch(L"swShowDate", L"Show Date", Changed);
    btnColor_Date_Font = Rows.Color(L"btnColor_Date_Font", L"Font Color:", Color, Pick);
    btnColor_Date_Background = Rows.Color(L"btnColor_Date_Background", L"Background Color:", Color, Pick);
    Rows.Row().Text(L"CAPS & NUM Led Color");
    btnColor_Led_Off = Rows.Color(L"btnColor_Led_Off", L"Off:", Color, Pick);
    btnColor_Led_On = Rows.Color(L"btnColor_Led_On", L"On:", Color, Pick);
    Rows.Row().Text(L"Main Colors");
    btnColor_Main_Font = Rows.Color(L"btnColor_Main_Font", L"Font Color:", Color, Pick);
    btnColor_Main_Background = Rows.Color(L"btnColor_Main_Background", L"Background Color:", Color, Pick);
    swColorsByLang = Rows.Row().Switch(L"swColorsByLang", L"Use Main Colors by Language:", Changed);
    btnDesktopIndicatorReset = NewResetButton(this, Panel_DesktopIndicator, L"btnDesktopIndicatorReset",
                                              [this](TObject* S) { btnDesktopIndicatorResetClick(S); });
}

void TfMain::CreateDesktopBorderPage() {
    // Red side shapes along the edges of a white preview panel.
    const auto Preview = [this](const String& Caption, int32_t Height, TShape* (&Sides)[4]) {
        auto* Panel = new TPanel(this);
        Panel->SetParent(Panel_DesktopBorder);
        Panel->SetAlign(alTop);
        // Puts each preview below the one made before it, and NewSettingsPanel does the same for
        // the settings, so the order of creation is the order on the page.
        Panel->SetTop(Panel_DesktopBorder->Height());
        Panel->SetHeight(Height);
        Panel->SetColor(clWhite);
        Panel->SetCaption(Caption);
        Panel->Font()->SetName(L"Tahoma");
        // A negative height asks for characters 19 pixels high, without the font's internal
        // leading.
        Panel->Font()->SetHeight(-19);
        // Left, right, top, bottom is the order of every four-element array on this page. The
        // named fields are filled by these indexes, and UpdateBorderPreview relies on the first
        // two being the upright sides.
        const TAlign Aligns[4] = {alLeft, alRight, alTop, alBottom};
        for (int Side = 0; Side < 4; ++Side) {
            Sides[Side] = new TShape(this);
            Sides[Side]->SetParent(Panel);
            Sides[Side]->SetAlign(Aligns[Side]);
            Sides[Side]->Pen()->SetColor(clRed);
            Sides[Side]->Brush()->SetColor(clRed);
        }
        return Panel;
    };
    TShape* Workarea[4];
    TShape* Taskbar[4];
    PanelPreviewWorkareaBorder = Preview(L"Preview Workarea Border", 150, Workarea);
    PanelPreviewTaskbarBorder = Preview(L"Preview Taskbar Border", 50, Taskbar);
    // The arrays are local and end with this method, so the shapes are handed over to the form's
    // fields for UpdateBorderPreview.
    ShapeLineL = Workarea[0], ShapeLineR = Workarea[1], ShapeLineT = Workarea[2], ShapeLineB = Workarea[3];
    ShapeLineL2 = Taskbar[0], ShapeLineR2 = Taskbar[1], ShapeLineT2 = Taskbar[2], ShapeLineB2 = Taskbar[3];

    const auto Changed = [this](TObject* S) { swShowWorkareaBorderClick(S); };
    TPanel* Settings = NewSettingsPanel(this, Panel_DesktopBorder, 200);
    // A switch and its four side boxes, laid round a drawn rectangle.
    const auto Group = [&](TPageRows& Rows, const String& Name, const String& Caption, const String& Boxes,
                           TCheckBox* (&Sides)[4]) {
        // Uses four rows: the switch, Top, Left with Right, and Bottom. Boxes is the common start
        // of the box names, completed by the side's letter.
        TNvSwitch* Switch = Rows.Row().Switch(Name, Caption, Changed);
        constexpr int32_t Box = TPageRows::SideBoxWidth, Gap = 10;
        // The Top and Bottom boxes form a middle column 70 + 10 = 80 in from the group's left
        // edge.
        Rows.Row(Box + Gap);
        Sides[2] = Rows.Check(Boxes + L"_T", L"Top", Changed);
        const int32_t RectangleTop = Sides[2]->Top() + Sides[2]->Height() + 2;
        Rows.Row(0);
        Sides[0] = Rows.Check(Boxes + L"_L", L"Left", Changed);
        // After the Left box the cursor stands at 70 + 8 = 78. Skipping 70 + 20 - 8 = 82 brings it
        // to 160, where the Right box starts, 10 beyond the middle column that runs from 80 to
        // 150. The 8 taken off is the gap Place has already added.
        Rows.Skip(Box + 2 * Gap - 8);
        Sides[1] = Rows.Check(Boxes + L"_R", L"Right", Changed);
        Rows.Row(Box + Gap);
        Sides[3] = Rows.Check(Boxes + L"_B", L"Bottom", Changed);
        auto* Frame = new TShape(this);
        Frame->SetParent(Settings);
        // Without a filling only the outline is drawn, and the panel shows through inside.
        Frame->Brush()->SetStyle(bsClear);
        Frame->Pen()->SetColor(clGray);
        // Leaves 2 free towards each box. With Left starting at 16 and 70 wide and Right at 176,
        // the rectangle starts at 88 and is 176 - 16 - 70 - 4 = 86 wide, ending at 174.
        Frame->SetBounds(Sides[0]->Left() + Sides[0]->Width() + 2, RectangleTop,
                         Sides[1]->Left() - Sides[0]->Left() - Sides[0]->Width() - 4,
                         Sides[3]->Top() - RectangleTop - 2);
        return Switch;
    };
    // Two cursors over the same panel. Both begin at the top, so the groups stand side by side,
    // the taskbar's 320 in.
    TPageRows Rows(this, Settings), TaskbarRows(this, Settings, 320);
    TCheckBox* WorkareaBoxes[4];
    TCheckBox* TaskbarBoxes[4];
    swShowWorkareaBorder = Group(Rows, L"swShowWorkareaBorder", L"Show Workarea Border", L"cbShowWorkareaBorder",
                                 WorkareaBoxes);
    swShowTaskbarBorder = Group(TaskbarRows, L"swShowTaskbarBorder", L"Show Taskbar Border", L"cbShowTaskbarBorder",
                                TaskbarBoxes);
    cbShowWorkareaBorder_L = WorkareaBoxes[0], cbShowWorkareaBorder_R = WorkareaBoxes[1];
    cbShowWorkareaBorder_T = WorkareaBoxes[2], cbShowWorkareaBorder_B = WorkareaBoxes[3];
    cbShowTaskbarBorder_L = TaskbarBoxes[0], cbShowTaskbarBorder_R = TaskbarBoxes[1];
    cbShowTaskbarBorder_T = TaskbarBoxes[2], cbShowTaskbarBorder_B = TaskbarBoxes[3];
    // Goes on with the first cursor, which the workarea group has left at its fourth row, so this
    // row lands below that group at 8 + 4 * 30 = 128.
    Rows.Row().Text(L"Border Width (1-8):");
    edDesktopBorderWidth =
        Rows.Number(L"edDesktopBorderWidth", 1, 8, 2, [this](TObject* S) { edDesktopBorderWidthChangeValue(S); });
    btnDesktopBorderReset = NewResetButton(this, Panel_DesktopBorder, L"btnDesktopBorderReset",
                                           [this](TObject* S) { btnDesktopBorderResetClick(S); });
}

void TfMain::CreateMouseIndicatorPage() {
    // Shared by all switches of the page; the flag its handler passes on is this page's own.
    const auto Changed = [this](TObject* S) { swShowMouseIndicatorClick(S); };
    const auto Number = [this](TObject* S) { edMouseIndicatorAutoHideSecChangeValue(S); };
    const auto Color = [this](TObject* S) { btnColor_MouseIndicator_Time_FontChange(S); };
    const auto Pick = [this](TObject* S) { btnColor_MouseIndicator_Time_BackgroundClick(S); };
    TPageRows Rows(this, NewSettingsPanel(this, Panel_MouseIndicator, 250));
    swShowMouseIndicator = Rows.Row().Switch(L"swShowMouseIndicator", L"Show Mouse Indicator", Changed);
    swMouseIndicatorAutoHide = Rows.Row().Switch(L"swMouseIndicatorAutoHide",
                                                 L"Show on Mouse Move and Auto Hide after (1..10 sec)", Changed);
    edMouseIndicatorAutoHideSec = Rows.Number(L"edMouseIndicatorAutoHideSec", 1, 10, 3, Number);
    swTransparent_MouseIndicator =
        Rows.Row().Switch(L"swTransparent_MouseIndicator", L"Transparent (100-255)", Changed);
    // The 200 is just what the box holds until FillMouseIndicatorPage puts the stored value in.
    // The limits are those Exchange confines the loaded value to.
    edTransparent_MouseIndicator = Rows.Number(L"edTransparent_MouseIndicator", 100, 255, 200, Number);
    swShowTime_MouseIndicator = Rows.Row().Switch(L"swShowTime_MouseIndicator", L"Show Time", Changed);
    btnColor_MouseIndicator_Time_Font = Rows.Color(L"btnColor_MouseIndicator_Time_Font", L"Font Color:", Color, Pick);
    btnColor_MouseIndicator_Time_Background =
        Rows.Color(L"btnColor_MouseIndicator_Time_Background", L"Background Color:", Color, Pick);
    swShowWinInfo_MouseIndicator = Rows.Row().Switch(L"swShowWinInfo_MouseIndicator",
                                                     L"Show Window Class and Application Filename", Changed);
    Rows.Row().Text(L"CAPS & NUM Led Color");
    btnColor_MouseIndicator_Led_Off = Rows.Color(L"btnColor_MouseIndicator_Led_Off", L"Off:", Color, Pick);
    btnColor_MouseIndicator_Led_On = Rows.Color(L"btnColor_MouseIndicator_Led_On", L"On:", Color, Pick);
    Rows.Row().Text(L"Main Colors");
    btnColor_MouseIndicator_Main_Font = Rows.Color(L"btnColor_MouseIndicator_Main_Font", L"Font Color:", Color, Pick);
    btnColor_MouseIndicator_Main_Background =
        Rows.Color(L"btnColor_MouseIndicator_Main_Background", L"Background Color:", Color, Pick);
    swColorsByLang_MouseIndicator =
        Rows.Row().Switch(L"swColorsByLang_MouseIndicator", L"Use Main Colors by Language:", Changed);
    btnMouseIndicatorReset = NewResetButton(this, Panel_MouseIndicator, L"btnMouseIndicatorReset",
                                            [this](TObject* S) { btnMouseIndicatorResetClick(S); });
}

void TfMain::CreateTrayPage() {
    const auto Changed = [this](TObject* S) { sw_TrayShowCapsLockIndicatorClick(S); };
    // A lamp's switch above its seven modes, each with the lamp's off and on
    // pictures beside it.
    const auto Lamp = [&](TPageRows& Rows, const String& Switch, const String& Caption, const String& Group,
                          TPngImageList* Images, int32_t Index, TNvSwitch*& SwitchControl) {
        // Fills the form's switch field through the reference, while the radio group is the return
        // value. Both go to the same handler, as switch and mode together decide what the tray
        // icon shows.
        SwitchControl = Rows.Row().Switch(Switch, Caption, Changed);
        auto* Modes = Rows.Row().Make<TSkRadioGroup>(Group, 100, 0);
        // Seven modes of 24 each and 8 for the edges make 176. Starting in the second row, at 38,
        // the group ends at 214, inside the panel's 230.
        Modes->SetHeight(7 * 24 + 8);
        for (int Mode = 1; Mode <= 7; ++Mode) Modes->Items()->Add(L"Mode " + IntToStr(Mode));
        // Chosen before the handler is attached, so that it does not save while the page is being
        // built.
        Modes->SetItemIndex(Index);
        Modes->OnClick = Changed;
        for (int Mode = 0; Mode < 7; ++Mode)
            for (int Lit = 0; Lit < 2; ++Lit) {
                auto* Preview = new TSkLabel(this);
                Preview->SetParent(Modes->Parent());
                Preview->SetCaption(L"");
                Preview->SetImages(Images);
                // Picture 0 is the lamp when off, the same for all modes; picture Mode + 1 is the
                // lit one. The fifth mode has index 4 and shows picture 5. The tray icons count
                // the same way.
                Preview->SetImageIndex(Lit ? Mode + 1 : 0);
                // A first place by design size: the off picture 4 to the right of the group, the
                // lit one 24 further. LineUpLampPreviews later corrects the height but not the
                // left edge.
                Preview->SetBounds(Modes->Left() + Modes->Width() + 4 + 24 * Lit,
                                   Modes->Top() + 8 + 24 * Mode, 20, 20);
                // Remembers which button each picture belongs to, so that it can follow that
                // button when the group moves its rows.
                FLampPreviews.emplace_back(Modes->Buttons(Mode), Preview);
            }
        return Modes;
    };
    TPanel* Settings = NewSettingsPanel(this, Panel_SystemTrayIndicator, 230);
    TPageRows CapsRows(this, Settings), NumRows(this, Settings, 320);
    // Without DM the labels get no picture list, but the controls and their settings are made all
    // the same. To show the pictures DM must exist before this page is built.
    grTray_CAPS_Mode = Lamp(CapsRows, L"sw_TrayShowCapsLockIndicator", L"Show Caps Lock Indicator",
                            L"grTray_CAPS_Mode", DM ? DM->IL_Tray_A : nullptr, 0, sw_TrayShowCapsLockIndicator);
    grTray_NumLock_Mode = Lamp(NumRows, L"sw_TrayShowNumLockIndicator", L"Show Num Lock Indicator",
                               L"grTray_NumLock_Mode", DM ? DM->IL_Tray_NumLock : nullptr, 4,
                               sw_TrayShowNumLockIndicator);
    btnSystemTrayIndicatorReset = NewResetButton(this, Panel_SystemTrayIndicator, L"btnSystemTrayIndicatorReset",
                                                 [this](TObject* S) { btnSystemTrayIndicatorResetClick(S); });
}

void TfMain::CreateCaretPage() {
    // As on the other pages, one handler for all switches; the position box has one of its own.
    const auto Changed = [this](TObject* S) { swShowCaretIndicatorClick(S); };
    const auto Number = [this](TObject* S) { edCaretIndicatorAutoHideValueChangeValue(S); };
    TPageRows Rows(this, NewSettingsPanel(this, Panel_CaretIndicator, 200));
    swShowCaretIndicator = Rows.Row().Switch(L"swShowCaretIndicator", L"Show Caret Indicator", Changed);
    swShowCaretIndicatorCapsNum =
        Rows.Row().Switch(L"swShowCaretIndicatorCapsNum", L"Show state of Caps Lock & Num Lock", Changed);
    swCaretIndicatorAutoHide = Rows.Row().Switch(L"swCaretIndicatorAutoHide", L"Auto Hide after (1..10 sec)", Changed);
    edCaretIndicatorAutoHideValue = Rows.Number(L"edCaretIndicatorAutoHideValue", 1, 10, 3, Number);
    swCaretIndicatorTransparent =
        Rows.Row().Switch(L"swCaretIndicatorTransparent", L"Transparent (100-255)", Changed);
    edCaretIndicatorTransparentValue = Rows.Number(L"edCaretIndicatorTransparentValue", 100, 255, 220, Number);
    Rows.Row().Text(L"Position:");
    cbCaretIndicatorPosition = Rows.Make<TComboBox>(L"cbCaretIndicatorPosition", 140, 0);
    // The order must stay as it is: the index is what the settings store, with 0 for top left and
    // 3 for bottom right.
    for (const wchar_t* Item : {L"Top Left", L"Top Right", L"Bottom Left", L"Bottom Right"})
        cbCaretIndicatorPosition->Items()->Add(Item);
    // Set before OnChange is attached, so it causes no save. FillCaretPage later replaces it with
    // the stored position.
    cbCaretIndicatorPosition->SetItemIndex(0);
    cbCaretIndicatorPosition->OnChange = [this](TObject* S) { cbCaretIndicatorPositionChange(S); };
}

// The group lays its rows out anew whenever its size or font changes.
void TfMain::LineUpLampPreviews() {
    for (const auto& [Mode, Lamp] : FLampPreviews) {
        RECT Row{};
        // The button and the picture have different parents, so their own coordinates cannot be
        // compared. The button's place is taken on the screen and then converted to the picture's
        // parent.
        GetWindowRect(Mode->Handle(), &Row);
        // A null source window stands for the screen. The rectangle is passed as two points, its
        // top left and bottom right corners.
        MapWindowPoints(nullptr, Lamp->Parent()->Handle(), reinterpret_cast<POINT*>(&Row), 2);
        // Centres the picture on its row: for a row from 38 to 62 and a picture 20 high the top is
        // (38 + 62 - 20) / 2 = 40.
        Lamp->SetTop((Row.top + Row.bottom - Lamp->Height()) / 2);
    }
}

// ---- Change handlers --------------------------------------------------------------

void TfMain::SavePages(bool Filling) {
    // Filling is the page's flag, set while its Fill method runs. The values then come from the
    // settings, so there is nothing to read back.
    if (Filling) return;
    // Must come before the save, which writes the fields of AppSettings and not the controls. An
    // error of SaveToFile goes on to the caller, with the new values already in the settings.
    AppSettings->ReadFromUI(*this);
    AppSettings->SaveToFile(SettingsFile);
}

void TfMain::PickButtonColor(TColorPickerButton* Button, bool Filling) {
    // The dialog opens on the button's present colour. Cancelling leaves both the button and the
    // file as they were.
    ColorDialog->SetColor(Button->SelectionColor());
    if (!ColorDialog->Execute()) return;
    Button->SetSelectionColor(ColorDialog->Color());
    // Saves here so that the choice reaches the file without relying on the button's OnChange.
    SavePages(Filling);
}

void TfMain::swShowTimeClick(TObject*) { SavePages(IsFillingDesktopIndicatorPage); }
void TfMain::edBorderWidthChangeValue(TObject*) { SavePages(IsFillingDesktopIndicatorPage); }
void TfMain::btnColor_Time_FontChange(TObject*) { SavePages(IsFillingDesktopIndicatorPage); }
void TfMain::btnColor_Time_FontClick(TObject* Sender) {
    // The cast holds because the Pick handler is given only to colour buttons. It must not be
    // attached to another kind of control.
    PickButtonColor(static_cast<TColorPickerButton*>(Sender), IsFillingDesktopIndicatorPage);
}
void TfMain::swShowWorkareaBorderClick(TObject*) { SavePages(IsFillingDesktopBorderPage); }
void TfMain::edDesktopBorderWidthChangeValue(TObject*) { SavePages(IsFillingDesktopBorderPage); }
void TfMain::swShowMouseIndicatorClick(TObject*) { SavePages(IsFillingMouseIndicatorPage); }
void TfMain::edMouseIndicatorAutoHideSecChangeValue(TObject*) { SavePages(IsFillingMouseIndicatorPage); }
void TfMain::btnColor_MouseIndicator_Time_FontChange(TObject*) { SavePages(IsFillingMouseIndicatorPage); }
void TfMain::btnColor_MouseIndicator_Time_BackgroundClick(TObject* Sender) {
    // Serves all colour buttons of the mouse indicator page, and them alone, so the sender is of
    // this type.
    PickButtonColor(static_cast<TColorPickerButton*>(Sender), IsFillingMouseIndicatorPage);
}
void TfMain::swShowCaretIndicatorClick(TObject*) { SavePages(IsFillingCaretPage); }
void TfMain::edCaretIndicatorAutoHideValueChangeValue(TObject*) { SavePages(IsFillingCaretPage); }
void TfMain::cbCaretIndicatorPositionChange(TObject*) { SavePages(IsFillingCaretPage); }

// The "on" picture of the chosen mode shows until the next update pass
// shows the real lock state.
void TfMain::sw_TrayShowCapsLockIndicatorClick(TObject*) {
    // Tested here as well as in SavePages, since the tray icons below must not change either while
    // the page is being filled.
    if (IsFillingTrayPage) return;
    SavePages(false);
    // Read after the save, which has just copied the page into AppSettings; before it the icons
    // would get the previous choice.
    const TSettings& S = *AppSettings;
    TrayIcon_CAPS->SetVisible(S.SystemTrayIndicator_IsShowCapsLockIndicator);
    // The icon list has the off picture at 0, so mode index 4 shows icon 5, the same picture as
    // the lit preview beside that mode.
    TrayIcon_CAPS->SetIconIndex(S.SystemTrayIndicator_CapsLockIndicatorMode + 1);
    TrayIcon_NumLock->SetVisible(S.SystemTrayIndicator_IsShowNumLockIndicator);
    TrayIcon_NumLock->SetIconIndex(S.SystemTrayIndicator_NumLockIndicatorMode + 1);
}

// The file takes the switches straight from the page, so the pages need no
// read-back (and may not have been filled yet).
void TfMain::swMinimizedClick(TObject*) {
    if (!FFillingCommonPage) SaveAppSettings();
}

// ---- Autorun ----------------------------------------------------------------------

// The path is written quoted, so that a folder name with a blank cannot make
// the command mean another program.
void TfMain::swAutorunClick(TObject*) {
    // During startup the switch is set to show the registry's state, and that must not be written
    // back.
    if (IsStarting) return;
    TRegistry Registry;
    if (!Registry.OpenKey(AutorunKey, true)) return;
    // Switching on writes the present path each time, so switching off and on again renews the
    // entry after the program has been moved. Switching off deletes the value only if there is
    // one.
    if (swAutorun->Checked())
        Registry.WriteString(AutorunValueName, L"\"" + Application->ExeName() + L"\"");
    else if (Registry.ValueExists(AutorunValueName))
        Registry.DeleteValue(AutorunValueName);
}

// Any value of the program's name counts, as earlier versions wrote the
// path unquoted.
void TfMain::ReadAutorunState() {
    TRegistry Registry;
    // Only looks and does not create the key. If it cannot be opened, the switch keeps its state.
    if (Registry.OpenKey(AutorunKey, false)) swAutorun->SetChecked(Registry.ValueExists(AutorunValueName));
}

// ---- Resets -----------------------------------------------------------------------

// Each control set saves through its own handler; the Reset saves once more.
void TfMain::btnDesktopIndicatorResetClick(TObject*) {
    // The values are the Reset's own and are not taken from the field initialisers in TSettings,
    // so a change to one does not reach the other. Colours are blue first: 0xCC6600 is the 0066CC
    // of the file.
    edBorderWidth->SetValue(2);
    btnColor_Led_Off->SetSelectionColor(0x808080);
    btnColor_Led_On->SetSelectionColor(0x00FF00);
    btnColor_Time_Font->SetSelectionColor(0xD4FF7F);
    btnColor_Time_Background->SetSelectionColor(0x222222);
    btnColor_Date_Font->SetSelectionColor(0xFFF8F0);
    btnColor_Date_Background->SetSelectionColor(0x333333);
    btnColor_Main_Font->SetSelectionColor(0xFFFFFF);
    btnColor_Main_Background->SetSelectionColor(0xCC6600);
    // The language rows get the same pair of colours as the main buttons above, so a language has
    // no colours of its own after the Reset.
    ForEachLangRow(*vstLang_DesktopIndicator, [](TLangsData& Row) {
        Row.BackgroundColor = 0xCC6600;
        Row.FontColor = 0xFFFFFF;
    });
    // The rows were changed behind the tree's back, so it has to be told to paint itself again.
    vstLang_DesktopIndicator->Invalidate();
    swShowTime->SetChecked(true);
    swShowDate->SetChecked(true);
    swColorsByLang->SetChecked(false);
    swTransparent->SetChecked(true);
    edTransparent->SetValue(200);
    // Changing the rows sets off no change handler, so this save is the one that counts on them:
    // ReadFromUI fetches them from the trees.
    SavePages(IsFillingDesktopIndicatorPage);
}

void TfMain::btnDesktopBorderResetClick(TObject*) {
    edDesktopBorderWidth->SetValue(2);
    swShowWorkareaBorder->SetChecked(true);
    // The sides are set too, because a border shows only where both its switch and the side's box
    // are on.
    for (TCheckBox* Side : {cbShowWorkareaBorder_L, cbShowWorkareaBorder_R, cbShowWorkareaBorder_T, cbShowWorkareaBorder_B})
        Side->SetChecked(true);
    swShowTaskbarBorder->SetChecked(true);
    for (TCheckBox* Side : {cbShowTaskbarBorder_L, cbShowTaskbarBorder_R, cbShowTaskbarBorder_T, cbShowTaskbarBorder_B})
        Side->SetChecked(true);
    // A Reset comes from the user and not from a fill, so this save is not held back.
    SavePages(false);
}

void TfMain::btnMouseIndicatorResetClick(TObject*) {
    swShowMouseIndicator->SetChecked(true);
    swMouseIndicatorAutoHide->SetChecked(true);
    edMouseIndicatorAutoHideSec->SetValue(3);
    swTransparent_MouseIndicator->SetChecked(true);
    edTransparent_MouseIndicator->SetValue(220);
    swShowTime_MouseIndicator->SetChecked(false);
    swShowWinInfo_MouseIndicator->SetChecked(false);
    swColorsByLang_MouseIndicator->SetChecked(false);
    btnColor_MouseIndicator_Main_Font->SetSelectionColor(0x000000);
    // A system colour, which the button holds as such. ColorToHex writes its RGB value of that
    // moment, so after the next load it is a fixed colour and no longer follows the Windows theme.
    btnColor_MouseIndicator_Main_Background->SetSelectionColor(clInfoBk);
    btnColor_MouseIndicator_Led_Off->SetSelectionColor(0x808080);
    btnColor_MouseIndicator_Led_On->SetSelectionColor(0x00FF00);
    btnColor_MouseIndicator_Time_Background->SetSelectionColor(0x000000);
    btnColor_MouseIndicator_Time_Font->SetSelectionColor(0xD4FF7F);
    SavePages(IsFillingMouseIndicatorPage);
}

void TfMain::btnSystemTrayIndicatorResetClick(TObject*) {
    sw_TrayShowCapsLockIndicator->SetChecked(true);
    sw_TrayShowNumLockIndicator->SetChecked(true);
    // Indexes count from 0: 1 is the button "Mode 2", and the 4 below is "Mode 5".
    grTray_CAPS_Mode->SetItemIndex(1);
    grTray_NumLock_Mode->SetItemIndex(4);
    SavePages(false);
}

// ---- Border preview -----------------------------------------------------------------

void TfMain::UpdateBorderPreview() {
    // Works from the controls and the tree, not from AppSettings, so the preview shows what the
    // page says at the moment. The width is scaled by the screen's DPI, as a drawn line is in
    // pixels.
    const int32_t Width = ScaleByDpi(edDesktopBorderWidth->Value());
    // The country code is taken from the hint of the preview's language label. Without that
    // preview it is empty.
    const String Country = fLangInfoPreview ? fLangInfoPreview->L_Lang->Hint() : String();
    // Grey is what remains when no row has the country's code.
    TColor Color = 0x808080;
    for (PVirtualNode Node = vstLang_DesktopBorder->GetFirst(); Node; Node = vstLang_DesktopBorder->GetNext(Node)) {
        const TLangsData& Row = *vstLang_DesktopBorder->GetNodeData<TLangsData>(Node);
        if (Row.ISO3166 == Country) {
            Color = Row.BorderColor;
            // The first matching row wins, as in FindLangColor.
            break;
        }
    }
    const auto Show = [&](TShape* const (&Shapes)[4], TNvSwitch* Switch, TCheckBox* const (&Sides)[4]) {
        for (int Side = 0; Side < 4; ++Side) {
            TShape* Shape = Shapes[Side];
            // The two upright sides take the thickness as their width, the others as their height;
            // the alignment to the panel's edge gives the other measure.
            if (Side < 2)
                Shape->SetWidth(Width);
            else
                Shape->SetHeight(Width);
            // Pen and brush get the same colour, so that the shape looks like one solid bar
            // without an outline.
            Shape->Pen()->SetColor(Color);
            Shape->Brush()->SetColor(Color);
            // Set in both directions, so that a side switched off earlier comes back when its box
            // and its border's switch are on again.
            Shape->SetVisible(Switch->Checked() && Sides[Side]->Checked());
        }
    };
    // Shapes and boxes are matched by position alone. Both lists must keep the order left, right,
    // top, bottom, or a box would control another side's line.
    Show({ShapeLineL, ShapeLineR, ShapeLineT, ShapeLineB}, swShowWorkareaBorder,
         {cbShowWorkareaBorder_L, cbShowWorkareaBorder_R, cbShowWorkareaBorder_T, cbShowWorkareaBorder_B});
    Show({ShapeLineL2, ShapeLineR2, ShapeLineT2, ShapeLineB2}, swShowTaskbarBorder,
         {cbShowTaskbarBorder_L, cbShowTaskbarBorder_R, cbShowTaskbarBorder_T, cbShowTaskbarBorder_B});
}
