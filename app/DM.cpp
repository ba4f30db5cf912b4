#include "DM.h"

TDM* DM = nullptr;

namespace {

TPngImageList* NewSquareImageList(TComponent* Owner, int32_t Size) {
    auto* List = new TPngImageList(Owner);
    List->SetWidth(Size);
    List->SetHeight(Size);
    return List;
}

// The program's 16-pixel icons, in their list order.
TPngImageList* NewIconList(TComponent* Owner) {
    TPngImageList* List = NewSquareImageList(Owner, 16);
    for (const wchar_t* Name : {L"ICON16_KEYBOARD", L"ICON16_GLOBE", L"ICON16_TOOLS", L"ICON16_GEAR"}) {
        TPngImage Png;
        Png.LoadFromResourceName(GetModuleHandleW(nullptr), Name);
        List->AddPng(&Png, clNone);
    }
    return List;
}

// A tray lamp list: the eight pictures TRAY_<Glyph>_0..7, named by Names.
TPngImageList* NewTrayLampList(TComponent* Owner, const wchar_t* Glyph, const wchar_t* const (&Names)[8]) {
    TPngImageList* List = NewSquareImageList(Owner, 16);
    for (int32_t Item = 0; Item < 8; ++Item) {
        TPngImage Png;
        Png.LoadFromResourceName(GetModuleHandleW(nullptr), L"TRAY_" + String(Glyph) + L"_" + IntToStr(Item));
        List->PngImages()->Items(List->AddPng(&Png, clNone))->SetName(Names[Item]);
    }
    return List;
}

const wchar_t* const CapsLampNames[8] = {
    L"00_Caps_A_White",
    L"01_Caps_A_Light_Green_#47FF47",
    L"02_Caps_A_Dark_Green_#009900",
    L"03_Caps_A_Peru_Cyan_#00FFFF",
    L"04_Caps_A_Pure_Blue_#0040FF",
    L"05_Caps_A_Pure_Red_#FF0000",
    L"06_Caps_A_Pure_Magenta_Red_#FF0080",
    L"07_Caps_A_Pure_Yellow_Orange_#FFFF00",
};
const wchar_t* const NumLampNames[8] = {
    L"00_Num_A_White",
    L"01_Num_A_Light_Green_#47FF47",
    L"02_Num_A_Dark_Green_#009900",
    L"03_Num_A_Peru_Cyan_#00FFFF",
    L"04_Num_A_Pure_Blue_#0040FF",
    L"05_Num_A_Pure_Red_#FF0000",
    L"06_Num_A_Pure_Magenta_Red_#FF0080",
    L"07_Num_A_Pure_Yellow_Orange_#FFFF00",
};

}  // namespace

TDM::TDM(TComponent* AOwner)
    : TDataModule(AOwner),
      IL_Flag16(NewSquareImageList(this, 16)),
      IL_Flag25(NewSquareImageList(this, 25)),
      IL_16(NewIconList(this)),
      IL_Tray_A(NewTrayLampList(this, L"CAPS", CapsLampNames)),
      IL_Tray_NumLock(NewTrayLampList(this, L"NUM", NumLampNames)) {}
