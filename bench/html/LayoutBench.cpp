// Building and laying out inline sections, measured with the TrueType faces
// of the native build: paragraphs of mixed text (words, numbers, hyphens,
// bold and italic runs, links, pictures and floats) of 1 to 8 MB in a cell
// at 400 and 1200 pixels, and paragraphs of 1 MB made only of what once
// cost more than linear time: double spaces, soft hyphens, links.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "bench/html/ProcessorTime.h"
#include "frame/SysUtils.h"
#include "html/css/Fonts.h"
#include "html/layout/Document.h"
#include "html/layout/MeasuringCanvas.h"

namespace {

constexpr int32_t MB = 1000 * 1000;

// The faces of a page: body text, bold, italic and a serif heading face.
class TFonts {
public:
    TFonts() {
        const struct {
            const wchar_t* Name;
            double Size;
            bool Bold, Italic;
        } Kinds[] = {{L"Arial", 12, false, false},
                     {L"Arial", 12, true, false},
                     {L"Arial", 12, false, true},
                     {L"Times New Roman", 16, true, false}};
        for (const auto& K : Kinds) {
            ThtFontInfo Info;
            Info.iName = K.Name;
            Info.iSize = K.Size;
            if (K.Bold) Info.iStyle.Include(fsBold);
            if (K.Italic) Info.iStyle.Include(fsItalic);
            Info.iCharExtra = String(L"normal");
            FFonts.push_back(FontCacheInstance().GetFontLike(Info, DefaultPixelsPerInch));
        }
    }
    ThtFont& operator[](size_t Index) const { return *FFonts[Index % FFonts.size()]; }

private:
    std::vector<std::unique_ptr<ThtFont>> FFonts;
};

// Appends to one section as the parser does: characters, font runs, links, objects.
class TParagraph {
public:
    TParagraph(ThtDocument& ADocument, const TFonts& AFonts) : Document(ADocument), Fonts(AFonts) {
        Section = CreateNode<TSection>(&Document, nullptr, nullptr, nullptr, true).release();
        SetFont(0);
    }
    // The section, processed, joins the document.
    void Finish() {
        TSection* Added = Section;
        Document.Add(Added, 0);
    }

    void Text(const String& S) {
        for (Char C : S) Section->AddChar(C, Index++);
    }
    void SetFont(size_t Kind) {
        TFontObj* Last = Section->Fonts.GetFont(Section->Fonts.Count() - 1);
        if (Last->Pos == Section->Len)
            Last->ReplaceFont(&Fonts[Kind]);
        else
            Section->Fonts.Add(new TFontObj(Section, &Fonts[Kind], Section->Len));
    }
    void Link(const String& Words) {
        TUrlTarget Url;
        Url.Assign(L"page" + IntToStr(Index) + L".html", L"", TAttributeList(), Index);
        Section->HRef(true, &Document, &Url, nullptr, nullptr);
        SetFont(0);
        Text(Words);
        TUrlTarget None;
        Section->HRef(false, &Document, &None, nullptr, nullptr);
        SetFont(0);
    }
    void Picture(int32_t W, int32_t H, ThtAlignmentStyle Float) {
        TSizeableObj* Obj = Section->AddImage(nullptr, &Document, Index++, nullptr);
        Obj->SetClientWidth(W);
        Obj->SetClientHeight(H);
        if (Float != aNone) {
            Obj->SetFloating(Float);
            Obj->VertAlign = aNone;
        }
    }
    int32_t Length() const { return Section->Len; }

private:
    ThtDocument& Document;
    const TFonts& Fonts;
    TSection* Section;
    int32_t Index = 0;
};

String Word(std::mt19937& Random) {
    static const wchar_t* const Words[] = {
        L"the",           L"layout", L"of",         L"a",    L"paragraph", L"breaks",    L"its",      L"lines",
        L"beside",        L"floats", L"well-known", L"1-2",  L"and/or",    L"why?",      L"measured", L"characters",
        L"international", L"é",      L"width",      L"x",    L"keyboard",  L"indicator", L"shows",    L"Caps",
        L"Lock",          L"2026",   L"e.g.",       L"text,"};
    return Words[Random() % std::size(Words)];
}

// Paragraphs of 200 to 3000 characters until Bytes: words with bold and
// italic runs, a link in ten words, a picture in fifty and now and then
// a float or a BR.
void MixedText(ThtDocument& Document, const TFonts& Fonts, int32_t Bytes) {
    std::mt19937 Random(72);
    int32_t Made = 0;
    while (Made < Bytes) {
        TParagraph P(Document, Fonts);
        const int32_t Size = 200 + static_cast<int32_t>(Random() % 2800);
        if (Random() % 8 == 0) P.Picture(120 + static_cast<int32_t>(Random() % 200), 80, Random() % 2 ? aLeft : aRight);
        while (P.Length() < Size) {
            switch (Random() % 50) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
                P.Link(Word(Random) + L" " + Word(Random));
                break;
            case 5:
                P.Picture(16 + static_cast<int32_t>(Random() % 64), 16 + static_cast<int32_t>(Random() % 32), aNone);
                break;
            case 6:
            case 7:
                P.SetFont(1 + Random() % 2);
                P.Text(Word(Random));
                P.SetFont(0);
                break;
            case 8:
                P.Text(L"\b");
                break;
            default:
                P.Text(Word(Random));
            }
            P.Text(L" ");
        }
        Made += P.Length();
        P.Finish();
    }
}

// One paragraph of Bytes characters of pairs of words between double spaces.
void DoubleSpaces(ThtDocument& Document, const TFonts& Fonts, int32_t Bytes) {
    TParagraph P(Document, Fonts);
    while (P.Length() < Bytes) P.Text(L"ab  ");
    P.Finish();
}

// One paragraph of long words with a soft hyphen between every two syllables.
void SoftHyphens(ThtDocument& Document, const TFonts& Fonts, int32_t Bytes) {
    TParagraph P(Document, Fonts);
    while (P.Length() < Bytes) P.Text(L"in\u00ADter\u00ADna\u00ADtion\u00ADal\u00ADi\u00ADza\u00ADtion ");
    P.Finish();
}

// One paragraph in which every word is a link of its own.
void Links(ThtDocument& Document, const TFonts& Fonts, int32_t Bytes) {
    TParagraph P(Document, Fonts);
    while (P.Length() < Bytes) {
        P.Link(L"link");
        P.Text(L" ");
    }
    P.Finish();
}

using TMaker = std::function<void(ThtDocument&, const TFonts&, int32_t)>;

struct TTimes {
    double Build = 1e30, At400 = 1e30, At1200 = 1e30;
    int32_t Lines400 = 0, Lines1200 = 0;
};

int32_t CountLines(const ThtDocument& Document) {
    int32_t Lines = 0;
    for (int32_t I = 0; I < Document.Count(); ++I)
        if (const auto* S = dynamic_cast<const TSection*>(Document[I])) Lines += S->Lines.Count();
    return Lines;
}

// The best of Rounds: building the sections, then laying them out at 400
// and at 1200 pixels.
TTimes Time(const TMaker& Make, int32_t Bytes, int Rounds) {
    TTimes Best;
    const TFonts Fonts;
    const std::unique_ptr<ThtMeasuringCanvas> Canvas = CreateMeasuringCanvas();
    for (int Round = 0; Round < Rounds; ++Round) {
        ThtDocument Document;
        Best.Build = std::min(Best.Build, ProcessorSeconds([&] { Make(Document, Fonts, Bytes); }));
        for (const int32_t Width : {400, 1200}) {
            int32_t Scroll = 0, Curs = 0;
            const double T =
                ProcessorSeconds([&] { Document.TCell::DoLogic(Canvas.get(), 0, Width, 0, 0, Scroll, Curs); });
            (Width == 400 ? Best.At400 : Best.At1200) = std::min(Width == 400 ? Best.At400 : Best.At1200, T);
            (Width == 400 ? Best.Lines400 : Best.Lines1200) = CountLines(Document);
        }
    }
    return Best;
}

void Print(const char* Name, int32_t Bytes, const TTimes& T) {
    const double PerMB = double{MB} / static_cast<double>(Bytes) * 1000;
    std::printf("%-28s %5.1f MB  %9.1f %9.1f %9.1f  %8d %8d\n", Name, static_cast<double>(Bytes) / MB, T.Build * PerMB,
                T.At400 * PerMB, T.At1200 * PerMB, T.Lines400, T.Lines1200);
    std::fflush(stdout);
}

}  // namespace

int main() {
    std::printf("%-28s %8s  %9s %9s %9s  %8s %8s\n", "ms per MB", "size", "build", "at 400", "at 1200", "lines",
                "lines");
    for (const int32_t Size : {1, 2, 4, 8})
        Print("mixed text", Size * MB, Time(MixedText, Size * MB, Size < 8 ? 3 : 1));
    const struct {
        const char* Name;
        TMaker Make;
    } Pathological[] = {{"double spaces", DoubleSpaces}, {"soft hyphens", SoftHyphens}, {"a link per word", Links}};
    for (const auto& P : Pathological)
        for (const int32_t Size : {MB / 4, MB}) Print(P.Name, Size, Time(P.Make, Size, 1));
    return 0;
}
