#include "MainWindow.h"

#include <iterator>

#include "DM.h"
#include "KeyboardLayouts.h"
#include "Startup.h"
#include "vtree/AncestorVCL.h"

TfMain* fMain = nullptr;

namespace {

TBaseVirtualTree* NewLangTree(TComponent* Owner) {
    TBaseVirtualTree* Tree = new TVTAncestorVcl(Owner);
    Tree->SetNodeDataType<TLangsData>();
    return Tree;
}

// The border colour of a row without its own: one of six distinct colours
// by the row's position, black from the seventh row on.
TColor DefaultBorderColor(uint32_t Row) {
    static const TColor Colors[] = {0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFF0000};
    return Row - 1 < std::size(Colors) ? Colors[Row - 1] : 0x000000;
}

// The colour List gives Country ("CC=RRGGBB", the first entry of the name);
// Default without an entry or for a colour text that is not one, so that
// one bad entry does not cost the rows after it.
TColor LangColor(const TStringList& List, const String& Country, TColor Default) {
    const int32_t Index = List.IndexOfName(Country);
    if (Index < 0) return Default;
    try {
        return HexToColor(List.ValueFromIndex(Index));
    } catch (const EConvertError&) {
        return Default;
    }
}

// Appends the flag picture of Country at the list's size, named by the code
// in lower case; a code without a picture (the empty code too) gets the "XX"
// flag under its own name.
void AddFlag(TPngImageList& List, const String& Country) {
    const HMODULE Program = GetModuleHandleW(nullptr);
    const String Prefix = L"png4x3_" + IntToStr(List.Width()) + L"_";
    const String Code = LowerCase(Country);
    String Resource = Prefix + Code;
    if (!FindResourceW(Program, Resource.c_str(), RT_RCDATA)) Resource = Prefix + L"xx";
    TPngImage Png;
    Png.LoadFromResourceName(Program, Resource);
    List.PngImages()->Items(List.AddPng(&Png, clNone))->SetName(Code);
}

// A new top-level row of Tree holding Layout's names.
TLangsData& AddLangRow(TBaseVirtualTree& Tree, const TLangsData& Layout) {
    TLangsData& Row = *Tree.GetNodeData<TLangsData>(Tree.AddChild(nullptr));
    Row = Layout;
    return Row;
}

}  // namespace

TfMain::TfMain(TComponent* AOwner)
    : TForm(AOwner),
      vstLang_DesktopIndicator(NewLangTree(this)),
      vstLang_DesktopBorder(NewLangTree(this)),
      vstLang_MouseIndicator(NewLangTree(this)) {
    SetName(L"fMain");
    SetCaption(L"Norvane");
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
}

void TfMain::FormCreate(TObject*) {
    ScreenPPI = Screen->PixelsPerInch();
    IsStarting = false;
}

void TfMain::LoadKeyboardLayouts() {
    for (TBaseVirtualTree* Tree : {vstLang_DesktopIndicator, vstLang_DesktopBorder, vstLang_MouseIndicator})
        Tree->Clear();
    DM->IL_Flag16->Clear();
    DM->IL_Flag25->Clear();

    const TSettings& Settings = *AppSettings;
    for (const TLangsData& Layout : InstalledKeyboardLayouts()) {
        const String& Country = Layout.ISO3166;
        TLangsData& Desktop = AddLangRow(*vstLang_DesktopIndicator, Layout);
        Desktop.FontColor = LangColor(*Settings.SL_Lang_Color_Font, Country, 0xFFFFFF);
        Desktop.BackgroundColor = LangColor(*Settings.SL_Lang_Color_Background, Country, 0xCC6600);

        AddFlag(*DM->IL_Flag16, Country);
        AddFlag(*DM->IL_Flag25, Country);

        TLangsData& Border = AddLangRow(*vstLang_DesktopBorder, Layout);
        Border.BorderColor = LangColor(*Settings.SL_Lang_DesktopBorder_Color, Country,
                                       DefaultBorderColor(vstLang_DesktopBorder->RootNodeCount()));

        TLangsData& Mouse = AddLangRow(*vstLang_MouseIndicator, Layout);
        Mouse.FontColor = LangColor(*Settings.MouseIndicator_SL_Lang_Color_Font, Country, 0x000000);
        Mouse.BackgroundColor = LangColor(*Settings.MouseIndicator_SL_Lang_Color_Background, Country, 0xE1FFFF);
    }
}
