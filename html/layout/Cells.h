// Cells: the ordered content of the document, of a block or of a table
// cell, stacked one section below the other; and the queue of pictures
// whose drawing waits until the rest of a paint is done.
#pragma once

#include <cstdint>
#include <memory>

#include "frame/Classes.h"
#include "html/layout/IndentManager.h"
#include "html/layout/Sections.h"

class TSection;
class TImageObj;
class TFontObj;

class TCellBasic : public TSectionBaseList {
public:
    explicit TCellBasic(TBlock* Parent);
    // Copies of T's sections, each made by its own class.
    TCellBasic(TBlock* Parent, const TCellBasic& T);

    void Add(TSectionBase* Item, int32_t TagIndex);
    // Section becomes nullptr when the section is discarded.
    void Add(TSection*& Section, int32_t TagIndex);

    virtual int32_t DoLogic(ThtMeasuringCanvas* Canvas, int32_t Y, int32_t Width, int32_t AHeight, int32_t BlHt,
                            int32_t& ScrollWidth, int32_t& Curs);
    virtual int32_t Draw(TCanvas* Canvas, const TRect& ARect, int32_t ClipWidth, int32_t X, int32_t Y,
                         int32_t XRef, int32_t YRef);
    virtual ThtguResultType GetURL(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, TUrlTarget*& UrlTarg,
                                   TIDObject*& FormControl, String& ATitle) const;
    virtual void MinMaxWidth(ThtMeasuringCanvas* Canvas, int32_t& Min, int32_t& Max, int32_t AvailableWidth,
                             int32_t AvailableHeight) const;

    int32_t FindCursor(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t& XR, int32_t& YR, int32_t& Ht,
                       bool& Intext) const;
    int32_t FindString(int32_t From, const String& ToFind, bool MatchCase) const;
    int32_t FindStringR(int32_t From, const String& ToFind, bool MatchCase) const;
    int32_t FindSourcePos(int32_t DocPos) const;
    bool GetChAtPos(int32_t Pos, Char& Ch, TSectionBase*& Obj) const;
    void AddSectionsToList();
    void CopySelectedText();
    bool IsCopy() const;
    ThtDisplayStyle ContentDisplay() const;
    // Drops the auto top margin of the first block and the auto bottom
    // margin of the last; true when that bottom margin was dropped.
    bool CheckLastBottomMargin();

    ThtDocument* Document() const { return FDocument; }
    TBlock* OwnerBlock() const { return FOwnerBlock; }
    // The float manager the cell lends to the blocks made in it.
    virtual TIndentManager* LentIndentManager() { return IMgr; }

    int32_t StartCurs = 0;
    int32_t Len = 0;
    TIndentManager* IMgr = nullptr;  // owned by a TCell, lent to other cells
    bool BkGnd = false;
    TColor BkColor = 0;
    int32_t tcDrawTop = 0, tcContentBot = 0, tcDrawBot = 0;

protected:
    // Appends a copy of each of T's sections, made by its own class.
    void AddCopiesOf(const TCellBasic& T);

    ThtDocument* FDocument = nullptr;
    TBlock* FOwnerBlock = nullptr;

private:
    void Append(TSectionBase* Item);
};

// A cell with a float manager of its own, so that its floats stay inside.
class TCell : public TCellBasic {
public:
    explicit TCell(TBlock* Parent);
    TCell(TBlock* Parent, const TCell& T);

    // At least as tall as the floats that started in it.
    int32_t DoLogic(ThtMeasuringCanvas* Canvas, int32_t Y, int32_t Width, int32_t AHeight, int32_t BlHt,
                    int32_t& ScrollWidth, int32_t& Curs) override;
    int32_t Draw(TCanvas* Canvas, const TRect& ARect, int32_t ClipWidth, int32_t X, int32_t Y, int32_t XRef,
                 int32_t YRef) override;
    // Made when first lent or laid out: most table cells hold no block.
    TIndentManager* LentIndentManager() override;

    int32_t DrawYY = 0;

private:
    std::unique_ptr<TIndentManager> FIMgr;
};

// The cell of a block; its float manager is the block's.
class TBlockCell : public TCellBasic, public TStoredObject {
public:
    using TCellBasic::TCellBasic;

    // Stacks the sections from Y down, each at the sum of the heights
    // before it: ScrollWidth receives the widest, tcDrawTop, tcContentBot
    // and tcDrawBot the reach of them all (absolutely placed blocks add no
    // content bottom). Answers CellHeight.
    int32_t DoBlockLogic(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t XRef, int32_t YRef, int32_t Width,
                         int32_t AHeight, int32_t BlHt, int32_t& ScrollWidth, int32_t& Curs);

    int32_t CellHeight = 0;
    int32_t TextWidth = 0;
};

// One picture draw put off until the end of a paint.
class TImageRec : public TObject {
public:
    TImageObj* AObj = nullptr;
    TCanvas* ACanvas = nullptr;
    int32_t AX = 0, AY = 0, AYBaseline = 0;
    TFontObj* AFO = nullptr;
};

class TDrawList : public TObjectList<TImageRec> {
public:
    void AddImage(TImageObj* Obj, TCanvas* Canvas, int32_t X, int32_t Y, int32_t YBaseline, TFontObj* FO);
    // Draws every entry, those added meanwhile too; the list stays.
    void DrawImages();
};
