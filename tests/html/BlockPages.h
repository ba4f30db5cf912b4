// Small pages parsed and laid out for the block tests: each block is found
// by its id.
#pragma once

#include <memory>
#include <stdexcept>

#include "html/layout/MeasuringCanvas.h"
#include "html/parser/ReadHTML.h"
#include "tests/html/Documents.h"
#include "tests/html/FixedFonts.h"
#include "tests/html/RecordingViewer.h"
#ifdef _WIN32
#include "frame/Graphics.h"
#endif

class TBlockPage {
public:
    TBlockPage() { Document.TheOwner = &Viewer; }

    // Parses Html (ASCII) as a new page and lays it out Width pixels wide.
    void LayOut(const String& Html, int32_t Width) {
        Parse(Html);
        int32_t ScrollWidth = 0, Curs = 0;
        Document.DoLogic(Canvas.get(), 0, Width, 0, 0, ScrollWidth, Curs);
    }

    // Parses Html (ASCII) as a new page, not laid out.
    void Parse(const String& Html) {
        Document.Clear();
        Document.SetFonts(L"Serif", L"Mono", 12, 0, 0xFF0000, 0x800080, 0x0000FF, 0xFFFFFF, false, true, 1252, 1, 8,
                          10);
        std::string Bytes;
        for (Char C : Html) Bytes += static_cast<char>(C);
        Buffer = BufferOf(Bytes);
        THtmlParser Parser(Buffer.get());
        Parser.ParseHtml(&Document, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    // The block of id Id; throws when there is none.
    TBlock& Block(const String& Id) {
        TBlock* Found = Find(Document, Id);
        if (!Found) throw std::runtime_error("no block " + std::string(Id.begin(), Id.end()));
        return *Found;
    }

    TFixedPropertyFonts Fonts{16, 8};
    TRecordingViewer Viewer;
    ThtDocument Document;
    std::unique_ptr<TBuffer> Buffer;
    std::unique_ptr<ThtMeasuringCanvas> Canvas = CreateMeasuringCanvas();

private:
    static TBlock* Find(const TCellBasic& Cell, const String& Id) {
        for (int32_t I = 0; I < Cell.Count(); ++I) {
            auto* B = dynamic_cast<TBlock*>(Cell[I]);
            if (!B) continue;
            if (B->Id() == Id) return B;
            if (TBlock* Inner = Find(*B->MyCell, Id)) return Inner;
        }
        return nullptr;
    }
};

#ifdef _WIN32
// A block page and a 200 x 100 bitmap to paint it into.
class TPaintedBlockPage : public TBlockPage {
public:
    // Covers the bitmap with white paper and draws Doc on it at scroll
    // position 0.
    void Paint(ThtDocument& Doc) {
        TCanvas* Canvas = Bitmap.Canvas();
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(clWhite);
        Canvas->FillRect({0, 0, 200, 100});
        Doc.Draw(Canvas, {0, 0, 200, 100}, 200, 0, 0, 0, 0);
    }
    void Paint() { Paint(Document); }
    // Lays Html out 200 wide and paints it.
    void Show(const String& Html) {
        LayOut(Html, 200);
        Paint();
    }

    TBitmap Bitmap{200, 100};
};
#endif
