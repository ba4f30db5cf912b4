// The skin as INI text: saving and loading a whole skin, the defaults of a
// text that lacks values, and a load that fails on a bad colour.
#include <gtest/gtest.h>

#include "frame/SysUtils.h"
#include "skins/Skins.h"

namespace {

// Every stored value of the two skins is the same.
void ExpectSameStoredValues(const TSkSkinOptions& A, const TSkSkinOptions& B) {
    EXPECT_EQ(A.SkinName(), B.SkinName());
    EXPECT_EQ(A.SkinAuthor(), B.SkinAuthor());
    EXPECT_EQ(A.ColorBtnFace(), B.ColorBtnFace());
    for (int Component = 0; Component < SkinComponentCount; ++Component)
        for (int State = 0; State < SkinStateCount; ++State) {
            // Only the states in the component's mask are written, so the others may differ after
            // a load.
            if (!(SkinComponents[Component].StateMask & (1 << State))) continue;
            SCOPED_TRACE(testing::Message() << SkinComponents[Component].Name << "." << SkinStateNames[State]);
            const auto C = static_cast<TSkSkinComponentsType>(Component);
            const auto S = static_cast<TSkSkinStatesType>(State);
            TSkSkinOptionCategory* X = A.Options(C, S);
            TSkSkinOptionCategory* Y = B.Options(C, S);
            EXPECT_EQ(X->Body()->WriteToString(), Y->Body()->WriteToString());
            EXPECT_EQ(X->Borders()->WriteToString(), Y->Borders()->WriteToString());
            EXPECT_EQ(X->TextColor(), Y->TextColor());
        }
}

// A skin whose every stored category differs from the next one's.
void FillDistinctly(TSkSkinOptions& Skin) {
    int32_t N = 1;
    for (int Component = 0; Component < SkinComponentCount; ++Component)
        for (int State = 0; State < SkinStateCount; ++State, ++N) {
            TSkSkinOptionCategory* Category =
                Skin.Options(static_cast<TSkSkinComponentsType>(Component), static_cast<TSkSkinStatesType>(State));
            // N numbers every pair of component and state, stored or not, and runs through body
            // kinds 0 to 10 and border kinds 0 to 2. RGB keeps the low byte of each channel, so
            // the colours stay distinct only while N is below 256.
            Category->Body()->Fill(N % 11, RGB(N, 0, 0), clBtnFace, clNone, RGB(0, N, 1));
            Category->Borders()->Fill(N % 3, clNone, RGB(0, 0, N), clWhite, clDefault);
            Category->SetTextColor(RGB(N, N, 0));
        }
    // The comma, the quotes and, in the author, the equals sign mean something in INI text or
    // comma lists, and must survive as plain characters.
    Skin.SetSkinName(L"Night, \"blue\"");
    Skin.SetSkinAuthor(L"Ana = Maria");
    Skin.SetColorBtnFace(RGB(1, 2, 3));
    Skin.SetFloatingWindowBorderSize(2);
    Skin.SetOfficeMenu(true);
}

String KeyOf(TStrings& Text, const String& Section, const String& Ident) {
    TMemIniFile MemIni;
    MemIni.SetStrings(&Text);
    // The marker tells an absent key from one stored empty.
    return MemIni.ReadString(Section, Ident, L"(missing)");
}

TEST(SkinText, SavedSkinLoadsBackEqual) {
    TSkSkinOptions Fresh, Filled;
    FillDistinctly(Filled);
    for (TSkSkinOptions* Source : {&Fresh, &Filled}) {
        TStringList Text;
        Source->SaveToStrings(&Text);
        TSkSkinOptions Loaded;
        // A new skin already has the name that Fresh saves, so without this a load that skipped
        // the name would go unnoticed.
        Loaded.SetSkinName(L"Other");
        Loaded.LoadFromStrings(&Text);
        ExpectSameStoredValues(Loaded, *Source);
        TStringList Again;
        Loaded.SaveToStrings(&Again);
        // Comparing the texts also covers values that ExpectSameStoredValues leaves out, such as
        // the floating window's border size.
        EXPECT_EQ(Again.Text(), Text.Text());
    }
    TStringList Text;
    Fresh.SaveToStrings(&Text);
    EXPECT_EQ(KeyOf(Text, L"Skin", L"Name"), L"Default");
    EXPECT_EQ(KeyOf(Text, L"Skin", L"ColorBtnFace"), L"clBtnFace");
    EXPECT_EQ(KeyOf(Text, L"Skin", L"OfficeIcons"), L"0");
    EXPECT_EQ(KeyOf(Text, L"Dock", L"Normal.Body"), L"0, clNone, clNone, clNone, clNone");
    // Only the states a component tells apart are written.
    EXPECT_EQ(KeyOf(Text, L"Dock", L"Pushed.Body"), L"(missing)");
    EXPECT_EQ(KeyOf(Text, L"Header", L"Pushed.TextColor"), L"clNone");
    EXPECT_EQ(KeyOf(Text, L"Header", L"Checked.TextColor"), L"(missing)");
}

TEST(SkinText, SavingKeepsUnrelatedSectionsAndLoadingKeepsUnstoredStates) {
    TStringList Text;
    Text.SetText(L"[Mine]\nKey=Value\n[Skin]\nName=Old\nExtra=1\n");
    TSkSkinOptions Skin;
    // Saving writes into the text it is given: Name turns from Old to Default, while Extra in the
    // same section and the section Mine stay.
    Skin.SaveToStrings(&Text);
    EXPECT_EQ(KeyOf(Text, L"Mine", L"Key"), L"Value");
    EXPECT_EQ(KeyOf(Text, L"Skin", L"Extra"), L"1");
    EXPECT_EQ(KeyOf(Text, L"Skin", L"Name"), L"Default");

    TSkSkinOptions Loaded;
    // The edit frame does not store this state, so the load has to leave the red alone.
    Loaded.Options(skncEditFrame, sknsChecked)->SetTextColor(clRed);
    Loaded.LoadFromStrings(&Text);
    EXPECT_EQ(Loaded.Options(skncEditFrame, sknsChecked)->TextColor(), clRed);
}

TEST(SkinText, MissingValuesReadAsTheirDefaultsAndTheBorderIsClamped) {
    TStringList Text;
    Text.SetText(L"[Header]\nHotTrack.Body=2, clRed\nHotTrack.TextColor=clWhite\n");
    TSkSkinOptions Skin;
    // This blue has to give way to clNone: a load resets a stored state whose key is absent
    // instead of merging the text into the skin.
    Skin.Options(skncHeader, sknsNormal)->SetTextColor(clBlue);
    Skin.LoadFromStrings(&Text);
    EXPECT_EQ(Skin.SkinName(), L"");
    EXPECT_EQ(Skin.SkinAuthor(), L"");
    EXPECT_EQ(Skin.ColorBtnFace(), clBtnFace);
    EXPECT_EQ(Skin.Options(skncHeader, sknsNormal)->TextColor(), clNone);
    TSkSkinOptionEntry* Body = Skin.Options(skncHeader, sknsHotTrack)->Body();
    EXPECT_EQ(Body->WriteToString(), L"2, clRed, clNone, clNone, clNone");
    EXPECT_EQ(Skin.Options(skncHeader, sknsHotTrack)->TextColor(), clWhite);

    // The size is held between 0 and 4, so 99 becomes 4 and -3 becomes 0. Text that is no number
    // reads as 4. Saving the skin again shows what was kept.
    for (const auto& [Read, Stored] : {std::pair{L"99", L"4"}, std::pair{L"-3", L"0"}, std::pair{L"x", L"4"},
                                        std::pair{L"3", L"3"}}) {
        Text.SetText(String(L"[Skin]\nFloatingWindowBorderSize=") + Read);
        Skin.LoadFromStrings(&Text);
        TStringList Saved;
        Skin.SaveToStrings(&Saved);
        EXPECT_EQ(KeyOf(Saved, L"Skin", L"FloatingWindowBorderSize"), Stored) << Read;
    }
}

// A bad colour raises, and the skin, even the current one, stays as it was
// and unannounced.
TEST(SkinText, BadColourRaisesAndLeavesTheSkinWhole) {
    TSkSkinOptions* Current = CurrentSkin();
    TStringList Before;
    Current->SaveToStrings(&Before);
    int Changes = 0;
    GlobalSkinManager()->OnSkinChange = [&](TObject*) { ++Changes; };
    // Runs however the test ends. The handler goes first, since it refers to the local Changes and
    // the reload that puts the shared skin back should not be counted.
    TFinally Restore([&] {
        GlobalSkinManager()->OnSkinChange = nullptr;
        Current->LoadFromStrings(&Before);
    });
    // Both texts hold valid values beside the bad one, so a loader that stored values as it read
    // them could leave the name Broken behind.
    for (const String Bad : {L"[Skin]\nName=Broken\n[Tab]\nNormal.Body=5, clRed\nPushed.TextColor=reddish\n",
                             L"[Skin]\nName=Broken\nColorBtnFace=face\n"}) {
        TStringList Text;
        Text.SetText(Bad);
        EXPECT_THROW(Current->LoadFromStrings(&Text), EConvertError);
        TStringList After;
        Current->SaveToStrings(&After);
        EXPECT_EQ(After.Text(), Before.Text());
        EXPECT_EQ(Changes, 0);
    }
    TStringList Good;
    Good.SetText(L"[Skin]\nName=Default\n[Tab]\nNormal.Body=5, clRed\n");
    Current->LoadFromStrings(&Good);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Current->Options(skncTab)->Body()->SkinType(), 5);
}

TEST(SkinText, ColourTextModes) {
    // Mode 0 writes a name or a hex number with red in the lowest byte, so RGB(255, 128, 0) is
    // $000080FF. Mode 1 writes red first, #ff8000, even for clWhite, and shortens clNone and
    // clDefault. Mode 2 prefers the name and falls back to the # form.
    const struct {
        TColor Color;
        int32_t Mode;
        String Text;
    } Cases[] = {
        {clNone, 0, L"clNone"},          {clNone, 1, L"None"},           {clNone, 2, L"clNone"},
        {clDefault, 1, L"Default"},      {clWhite, 0, L"clWhite"},       {clWhite, 1, L"#ffffff"},
        {clWhite, 2, L"clWhite"},        {RGB(255, 128, 0), 0, L"$000080FF"}, {RGB(255, 128, 0), 1, L"#ff8000"},
        {RGB(255, 128, 0), 2, L"#ff8000"},
    };
    for (const auto& C : Cases) EXPECT_EQ(ColorToSkinText(C.Color, C.Mode), C.Text) << C.Mode;
    // Mode 1 resolves a system colour, whose value depends on the machine's settings, so the
    // expected text is built at run time: the #, six digits and the closing zero fill the eight
    // characters.
    const TColor Face = ColorToRGB(clBtnFace);
    wchar_t Triplet[8];
    swprintf(Triplet, 8, L"#%02x%02x%02x", GetRValue(Face), GetGValue(Face), GetBValue(Face));
    EXPECT_EQ(ColorToSkinText(clBtnFace, 1), Triplet);
}

}  // namespace
