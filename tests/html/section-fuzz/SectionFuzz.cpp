#include "SectionFuzz.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "frame/SysUtils.h"
#include "html/css/Fonts.h"
#include "html/layout/Document.h"
#include "html/layout/MeasuringCanvas.h"
#include "tests/support/FuzzReader.h"

namespace {

// What words are made of: narrow and wide letters, digits, the characters
// a line may break after, a no-break space, and CJK, which breaks anywhere.
constexpr Char WordChars[] = {L'i', L'l', L'a', L'e', L'm', L'W', L'M', L'1', L'0', L'-', L'/', L'?',
                              L'.', L',', 0xA0, 0x4E00, 0x3042, 0xE9, L'\u2014', L'\''};

constexpr const wchar_t* Faces[] = {L"Arial", L"Times New Roman", L"Courier New", L"NoSuchFace"};

// A measured font of one of the faces: 1 to 64 points, bold, italic or
// underlined, letters spaced -3 to 12 pixels apart.
std::unique_ptr<ThtFont> ReadFont(TFuzzReader& In) {
    ThtFontInfo Info;
    Info.iName = Faces[In.Below(static_cast<int32_t>(std::size(Faces)))];
    Info.iSize = 1 + In.Below(64);
    const uint8_t Style = In.Byte();
    if (Style & 1) Info.iStyle.Include(fsBold);
    if (Style & 2) Info.iStyle.Include(fsItalic);
    if (Style & 4) Info.iStyle.Include(fsUnderline);
    Info.iCharExtra = Style & 8 ? Variant(int64_t{In.Below(16) - 3}) : Variant(String(L"normal"));
    return FontCacheInstance().GetFontLike(Info, DefaultPixelsPerInch);
}

class TSectionBuilder {
public:
    TSectionBuilder(ThtDocument& ADocument, TFuzzReader& AIn) : Document(ADocument), In(AIn) {}

    void Build() {
        StartSection();
        while (!In.AtEnd()) Step();
        EndSection();
    }

private:
    void StartSection() {
        Section = CreateNode<TSection>(&Document, nullptr, nullptr, nullptr, true).release();
        const uint8_t Kind = In.Byte();
        Section->WhiteSpaceStyle = static_cast<ThtWhiteSpaceStyle>(Kind % 5);
        Section->BreakWord = Kind & 8;
        Section->Justify = static_cast<ThtJustify>(Kind / 16 % 5);
        Section->LineHeight = In.Byte() % 4 == 0 ? In.Below(60) - 10 : -1;
        Section->FirstLineIndent = In.Below(80) - 20;
        Section->FLPercent = In.Below(8) == 0 ? In.Below(91) : 0;
        SetFont(*ReadFont(In));
        InLink = false;
    }

    void EndSection() {
        TSection* Added = Section;
        Document.Add(Added, 0);
    }

    // The next run starts here in Font, as a font change of the builder makes it.
    void SetFont(ThtFont& Font) {
        TFontObj* Last = Section->Fonts.GetFont(Section->Fonts.Count() - 1);
        if (Last->Pos == Section->Len)
            Last->ReplaceFont(&Font);
        else
            Section->Fonts.Add(new TFontObj(Section, &Font, Section->Len));
    }

    void Add(Char C) { Section->AddChar(C, Index++); }

    void Step() {
        switch (In.Below(12)) {
        case 0:
        case 1:
            for (int32_t N = 1 + In.Below(12); N > 0; --N)
                Add(WordChars[In.Below(static_cast<int32_t>(std::size(WordChars)))]);
            break;
        case 2:
            for (int32_t N = 1 + In.Below(3); N > 0; --N) Add(In.Byte() % 4 ? L' ' : L'\t');
            break;
        case 3:
            Add(0xAD);
            break;
        case 4:
            Section->AddOpBrk();
            break;
        case 5:
            Add(8);
            break;
        case 6:
            SetFont(*ReadFont(In));
            break;
        case 7: {
            // A link opens or closes; its run takes the font that follows.
            InLink = !InLink;
            TUrlTarget Url;
            if (InLink) Url.Assign(L"u" + IntToStr(Index), L"", TAttributeList(), Index);
            Section->HRef(InLink, &Document, &Url, nullptr, nullptr);
            SetFont(*ReadFont(In));
            break;
        }
        case 8:
        case 9:
            AddObject();
            break;
        case 10:
            EndSection();
            StartSection();
            break;
        default: {
            // Any character but the placeholders, which only objects and BRs make.
            const Char C = static_cast<Char>(In.Byte() | In.Byte() << 8);
            if (C >= 0x20) Add(C);
            break;
        }
        }
    }

    // A picture-sized object, inline with a vertical alignment or floating left or right.
    void AddObject() {
        TSizeableObj* Obj = Section->AddImage(nullptr, &Document, Index++, nullptr);
        Obj->SetClientWidth(In.Below(4) == 0 ? In.Below(2) * 900 : In.Byte() * 2);
        Obj->SetClientHeight(In.Byte() * 2);
        const uint8_t Place = In.Byte();
        Obj->HSpaceL = Obj->HSpaceR = Place / 16 % 4;
        Obj->VSpaceT = Obj->VSpaceB = Place / 64;
        const ThtAlignmentStyle Aligns[] = {aBottom, aTop, aMiddle, aBaseline};
        Obj->VertAlign = Aligns[Place % 4];
        if (Place & 4) {
            Obj->SetFloating(Place & 8 ? aRight : aLeft);
            Obj->VertAlign = aNone;
        }
    }

    ThtDocument& Document;
    TFuzzReader& In;
    TSection* Section = nullptr;
    int32_t Index = 0;
    bool InLink = false;
};

// What every layout must leave: lines that take each section's text in
// order, sections that follow each other in cursor positions and rows.
String CheckLayout(ThtDocument& Document, ThtMeasuringCanvas& Canvas, int32_t Width) {
    int32_t ScrollWidth = 0, Curs = 0;
    const int32_t Height = Document.TCell::DoLogic(&Canvas, 0, Width, 0, 0, ScrollWidth, Curs);
    const String At = L" at " + IntToStr(Width) + L" pixels";
    int32_t NextCurs = 0, NextTop = 0;
    for (int32_t I = 0; I < Document.Count(); ++I) {
        auto* S = dynamic_cast<TSection*>(Document[I]);
        if (!S) continue;
        if (S->StartCurs != NextCurs) return L"a section's cursor positions do not follow the last one's" + At;
        NextCurs = S->StartCurs + S->Len;
        if (S->DrawTop != NextTop) return L"a section does not start where the last one ended" + At;
        if (S->SectionHeight < 0) return L"a section is of negative height" + At;
        NextTop = S->DrawTop + S->SectionHeight;
        int32_t Position = 0;
        for (int32_t L = 0; L < S->Lines.Count(); ++L) {
            const ThtLineRec& Line = *S->Lines[L];
            if (Line.Start != Position) return L"a line does not start where the last one ended" + At;
            if (Line.Ln < 0) return L"a line of negative length" + At;
            Position += Line.Ln;
        }
        if (Position != S->Len) return L"the lines do not take the whole text" + At;
        // A hanging indent or letters set closer than their width may make
        // Max the smaller; the sanitizers watch the measuring.
        int32_t Min = 0, Max = 0;
        S->MinMaxWidth(&Canvas, Min, Max, Width, 0);
    }
    if (Curs != NextCurs) return L"the cell's cursor does not end after its last section" + At;
    if (Height < NextTop) return L"the cell is lower than its sections" + At;
    return L"";
}

}  // namespace

String FuzzSectionLayout(const uint8_t* Data, size_t Size) {
    TFuzzReader In(Data, Size);
    ThtDocument Document;
    TSectionBuilder(Document, In).Build();
    const std::unique_ptr<ThtMeasuringCanvas> Canvas = CreateMeasuringCanvas();
    // Narrow, wide, and narrow again: a relayout must not read the last one's measures.
    for (const int32_t Width : {1, 800, 1}) {
        const String Failed = CheckLayout(Document, *Canvas, Width);
        if (!Failed.empty()) return Failed;
    }
    return L"";
}
