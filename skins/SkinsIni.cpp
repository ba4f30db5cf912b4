// The skin as INI text: a "Skin" section of skin-wide values, then one
// section per component with three keys for each state it tells apart.
#include "frame/SysUtils.h"
#include "skins/SkinEntryText.h"
#include "skins/Skins.h"

namespace {

// Texts a translation replaces.
const wchar_t* const SColorNone = L"None";
const wchar_t* const SColorDefault = L"Default";

const String SkinSection = L"Skin";

// Every category the text holds: each component's states in its mask.
template <class Visit>
void ForEachStoredCategory(const Visit& VisitCategory) {
    // Saving, loading and copying all walk this one list, so they agree on what belongs to the
    // stored skin. A state outside its component's mask is neither written nor read.
    for (int Component = 0; Component < SkinComponentCount; ++Component)
        for (int State = 0; State < SkinStateCount; ++State)
            if (SkinComponents[Component].StateMask & (1 << State))
                VisitCategory(static_cast<TSkSkinComponentsType>(Component), static_cast<TSkSkinStatesType>(State));
}

}  // namespace

// ---- Colour texts -------------------------------------------------------------

String ColorToHexTriplet(TColor Color) {
    // TColor keeps red in the low byte while the text begins with red, so the two ends are
    // swapped: 0x0000FF, pure red, becomes #ff0000.
    const uint32_t RGB = static_cast<uint32_t>(ColorToRGB(Color));
    const uint32_t R = RGB & 0xFF, G = (RGB >> 8) & 0xFF, B = (RGB >> 16) & 0xFF;
    return L"#" + LowerCase(IntToHex((R << 16) | (G << 8) | B, 6));
}

// Mode 1 gives replaceable captions for clNone and clDefault and a hex triplet for the rest. Mode
// 2 keeps colour names and turns only the nameless $ values into triplets. Other modes return the
// text of ColorToString; the INI is saved that way because loading reads it back with
// StringToColor.
String ColorToSkinText(TColor Color, int32_t Mode) {
    if (Mode == 1) {
        if (Color == clNone) return SColorNone;
        if (Color == clDefault) return SColorDefault;
        return ColorToHexTriplet(Color);
    }
    const String Text = ColorToString(Color);
    if (Mode == 2 && Text.starts_with(L'$')) return ColorToHexTriplet(Color);
    return Text;
}

// ---- Entries and categories ---------------------------------------------------

String TSkSkinOptionEntry::WriteToString() const {
    return WriteEntryText({FSkinType, {FColor1, FColor2, FColor3, FColor4}});
}

void TSkSkinOptionEntry::ReadFromString(const String& S) {
    // The text is read in full before Fill runs, so an exception from the reader leaves this entry
    // as it was.
    const TSkEntryValues Values = ReadEntryText(S);
    Fill(Values.SkinType, Values.Colors[0], Values.Colors[1], Values.Colors[2], Values.Colors[3]);
}

void TSkSkinOptionCategory::SaveToIni(TMemIniFile* MemIni, const String& Section, const String& Ident) const {
    MemIni->WriteString(Section, Ident + L".Body", FBody->WriteToString());
    MemIni->WriteString(Section, Ident + L".Borders", FBorders->WriteToString());
    MemIni->WriteString(Section, Ident + L".TextColor", ColorToSkinText(FTextColor, 0));
}

void TSkSkinOptionCategory::LoadFromIni(const TMemIniFile* MemIni, const String& Section, const String& Ident) {
    // Values of an earlier load are cleared first. A missing text colour reads as clNone, which
    // GetTextColor takes as the sign to fall back to a theme or system colour.
    Reset();
    // An empty Ident reads the keys of the Normal state.
    const String Prefix = Ident.empty() ? String(L"Normal") : Ident;
    FBody->ReadFromString(MemIni->ReadString(Section, Prefix + L".Body", String()));
    FBorders->ReadFromString(MemIni->ReadString(Section, Prefix + L".Borders", String()));
    FTextColor = StringToColor(MemIni->ReadString(Section, Prefix + L".TextColor", L"clNone"));
}

// ---- The skin -------------------------------------------------------------------

void TSkSkinOptions::SaveToMemIni(TMemIniFile* MemIni) {
    MemIni->WriteString(SkinSection, L"Name", FSkinName);
    MemIni->WriteString(SkinSection, L"Author", FSkinAuthor);
    MemIni->WriteString(SkinSection, L"ColorBtnFace", ColorToSkinText(FColorBtnFace, 0));
    MemIni->WriteInteger(SkinSection, L"FloatingWindowBorderSize", FFloatingWindowBorderSize);
    MemIni->WriteBool(SkinSection, L"OfficeIcons", FOfficeIcons);
    MemIni->WriteBool(SkinSection, L"OfficeMenu", FOfficeMenu);
    MemIni->WriteBool(SkinSection, L"OfficeStatusBar", FOfficeStatusBar);
    ForEachStoredCategory([&](TSkSkinComponentsType Component, TSkSkinStatesType State) {
        FOptions[Component][State]->SaveToIni(MemIni, SkinComponents[Component].Name, SkinStateNames[State]);
    });
}

void TSkSkinOptions::SaveToStrings(TStrings* L) {
    TMemIniFile MemIni;
    // The list's present text is taken in first, so that sections and keys the skin does not write
    // come back out with it.
    MemIni.SetStrings(L);
    SaveToMemIni(&MemIni);
    MemIni.GetStrings(L);
}

void TSkSkinOptions::ReadFromMemIni(const TMemIniFile* MemIni) {
    FSkinName = MemIni->ReadString(SkinSection, L"Name", String());
    FSkinAuthor = MemIni->ReadString(SkinSection, L"Author", String());
    FColorBtnFace = StringToColor(MemIni->ReadString(SkinSection, L"ColorBtnFace", L"clBtnFace"));
    // Unlike its neighbours this value goes through a setter. AssignStored copies the field
    // directly, since the skin it copies from was itself filled here.
    SetFloatingWindowBorderSize(MemIni->ReadInteger(SkinSection, L"FloatingWindowBorderSize", 4));
    FOfficeIcons = MemIni->ReadBool(SkinSection, L"OfficeIcons", false);
    FOfficeMenu = MemIni->ReadBool(SkinSection, L"OfficeMenu", false);
    FOfficeStatusBar = MemIni->ReadBool(SkinSection, L"OfficeStatusBar", false);
    ForEachStoredCategory([&](TSkSkinComponentsType Component, TSkSkinStatesType State) {
        FOptions[Component][State]->LoadFromIni(MemIni, SkinComponents[Component].Name, SkinStateNames[State]);
    });
}

// Only what the INI text carries is copied. Categories outside the masks keep their present
// values, and the category objects of this skin are filled in place, not exchanged.
void TSkSkinOptions::AssignStored(const TSkSkinOptions& Source) {
    FSkinName = Source.FSkinName;
    FSkinAuthor = Source.FSkinAuthor;
    FColorBtnFace = Source.FColorBtnFace;
    FFloatingWindowBorderSize = Source.FFloatingWindowBorderSize;
    FOfficeIcons = Source.FOfficeIcons;
    FOfficeMenu = Source.FOfficeMenu;
    FOfficeStatusBar = Source.FOfficeStatusBar;
    ForEachStoredCategory([&](TSkSkinComponentsType Component, TSkSkinStatesType State) {
        FOptions[Component][State]->Assign(Source.FOptions[Component][State].get());
    });
}

void TSkSkinOptions::LoadFromStrings(TStrings* L) {
    TMemIniFile MemIni;
    MemIni.SetStrings(L);
    // Read apart first, so that a colour that does not read leaves this
    // skin (perhaps the current one) whole.
    TSkSkinOptions Loaded;
    Loaded.ReadFromMemIni(&MemIni);
    AssignStored(Loaded);
    // This comes last, when the stored values are all in place, so that what it sets off sees the
    // finished skin.
    ApplyIfCurrent();
}
