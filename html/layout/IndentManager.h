// The float and indent manager of one layout context: the left and right
// edges that floated boxes and block indents impose, each over the rows
// YT <= Y < YB, and the queries that line breaking, floats and clearing
// make of them. X values and Width are measured from LfEdge; the answers
// that are canvas positions add it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "frame/Classes.h"
#include "frame/Types.h"
#include "html/input/HtmlLists.h"

class TIndentRec : public TObject {
public:
    int32_t X = 0;          // the edge: the right edge of what is on the left, the left edge of what is on the right
    int32_t YT = 0;         // first row covered
    int32_t YB = 0;         // first row no longer covered
    TObject* ID = nullptr;  // nullptr for a float; the block that set an indent
    int64_t Order = 0;      // ranks the records of one manager in the order they were set

    bool Covers(int32_t Y) const { return YT <= Y && Y < YB; }
};

// The records of one side in the order set. A freed record is kept behind
// the live ones for a later one to take. The first few, and the list of
// them, lie in the list itself: a cell sets the same few edges in every
// layout pass.
class TIndentRecList {
public:
    TIndentRecList() = default;
    // The list points into itself.
    TIndentRecList(const TIndentRecList&) = delete;
    TIndentRecList& operator=(const TIndentRecList&) = delete;

    int32_t Count() const { return FCount; }
    TIndentRec* Get(int32_t I) const {
        if (I < 0 || I >= FCount) ListIndexError(I);
        return FRecs[static_cast<size_t>(I)];
    }

    // The records held at once: a cell's own edges and those of the
    // blocks open in it are a few.
    static constexpr size_t FirstRoom = 4;

private:
    friend class TIndentManager;

    // A record after the live ones, a kept one when there is one.
    TIndentRec& Add();
    // Live record I leaves the live ones; those after it move up.
    void Delete(int32_t I);
    void Clear() { FCount = 0; }

    THtmlItemVector<TIndentRec*, FirstRoom> FRecs;  // the live ones, then those kept
    int32_t FCount = 0;
    std::array<TIndentRec, FirstRoom> FFirst;        // the first records made
    std::vector<std::unique_ptr<TIndentRec>> FMore;  // those made after them
};

class TIndentManager : public TObject {
public:
    TIndentManager() = default;

    // Starts a layout pass: no records, no block, no float tops.
    void Init(int32_t Lf, int32_t Wd);
    // Starts a draw pass at another origin; the records stay.
    void Reset(int32_t Lf);

    TIndentRec* AddLeft(int32_t YT, int32_t YB, int32_t W);
    TIndentRec* AddRight(int32_t YT, int32_t YB, int32_t W);
    int32_t LeftIndent(int32_t Y) const;
    int32_t RightSide(int32_t Y) const;
    // Where a float of width W goes at or below Y: Y becomes its top, the
    // answer is the canvas X of its left edge.
    int32_t AlignLeft(int32_t& Y, int32_t W) const;
    int32_t AlignRight(int32_t& Y, int32_t W) const;
    // No floats, and every edge that applies was set at or above Y: the
    // edges at Y hold all the way down.
    bool LevelFrom(int32_t Y) const;
    // 1 + the lowest bottom of the left and of the right floats; 0 for none.
    void GetClearY(int32_t& CL, int32_t& CR) const;
    // The lowest bottom of all floats, 0 for none.
    int32_t ImageBottom() const;
    // The nearest float bottom below Y; Y when none ends below it.
    int32_t GetNextWiderY(int32_t Y) const;
    // Pushes the floats added from the given indices on below a line at Y
    // that has grown to Height.
    void AdjustY(int32_t FirstLeftIndex, int32_t FirstRightIndex, int32_t Y, int32_t Height);
    // The content edges of CurrentID from Y down; the answers are the
    // indices to free them by, in the reverse order of their setting.
    int32_t SetLeftIndent(int32_t XLeft, int32_t Y);
    int32_t SetRightIndent(int32_t XRight, int32_t Y);
    void FreeLeftIndentRec(int32_t I) { Free(L, LIndex, I); }
    void FreeRightIndentRec(int32_t I) { Free(R, RIndex, I); }

    int32_t LfEdge = 0;
    int32_t Width = 0;
    int32_t ClipWidth = 0;  // of the current draw pass; read by text drawing
    // The records of each side in the order set; read only: the manager
    // keeps its index of them in step.
    TIndentRecList R;
    TIndentRecList L;
    TObject* CurrentID = nullptr;
    int32_t LTopMin = 0;
    int32_t RTopMin = 0;

private:
    friend class TIndentManagerProbe;  // the tests' view of the index

    // Records of blocks reach down to here.
    static constexpr int32_t IndentBottom = 9999999;

    // The records of one side by kind. A page can hold thousands of floats
    // while a row meets a few, so the floats are ordered by their bottoms
    // (the one lowest on the page last): a question about a row looks only
    // at the floats that end below it. Block indents, as many as the blocks
    // open around the content, stay in the order set.
    struct TSideIndex {
        std::vector<TIndentRec*> Floats;
        THtmlItemVector<TIndentRec*, TIndentRecList::FirstRoom> Indents;

        // Empty for the next pass, which sets as many records again: the
        // lists keep the room they have grown to.
        void Clear() {
            Floats.clear();
            Indents.clear();
        }
    };
    TSideIndex LIndex, RIndex;
    int64_t NextOrder = 0;

    // The floats with YB > Y, the nearest bottom first.
    static std::span<TIndentRec* const> FloatsEndingBelow(const TSideIndex& Index, int32_t Y);
    static void AddFloat(TSideIndex& Index, TIndentRec* Rec);
    static void DropFloat(TSideIndex& Index, const TIndentRec* Rec);
    // Deletes item I of List, a float or an indent.
    static void Free(TIndentRecList& List, TSideIndex& Index, int32_t I);
    // Moves the records of List from First on that a line at Y grown to
    // Height overlaps, and the later ones with them.
    static void PushDown(TIndentRecList& List, TSideIndex& Index, int32_t First, int32_t Y, int32_t Height);
    // The last record of List set by CurrentID (with none current, the last float).
    const TIndentRec* LastOwn(const TIndentRecList& List, const TSideIndex& Index) const;
    // The innermost X at Y of the side's floats and CurrentID's indents
    // (the largest on the left, the smallest on the right); none when
    // none of them covers Y.
    std::optional<int32_t> InnermostAt(const TSideIndex& Index, bool Left, int32_t Y) const;

    int32_t LeftEdgeAt(int32_t Y) const;
    int32_t RightEdgeAt(int32_t Y) const;
    TIndentRec* Append(TIndentRecList& List, TSideIndex& Index, int32_t X, int32_t YT, int32_t YB, TObject* ID);

    // Where a float of width W may go below the floats of one side ending
    // under Y that were set after CurrentID's last record there; Left: the
    // side is L; PlaceLeft: the float is a left one. Own receives that
    // record.
    struct TCandidate {
        int32_t Y, X;
    };
    void FindBottoms(const TIndentRecList& List, const TSideIndex& Index, bool Left, bool PlaceLeft, int32_t Y,
                     int32_t W, TCandidate& Best, int32_t& MaxBottom, const TIndentRec*& Own) const;
    // A float of width W that does not fit at Y (X the edge there): the
    // nearest float bottom where it does, else below all that were met.
    int32_t PlaceBelow(int32_t& Y, int32_t X, int32_t W, bool PlaceLeft) const;
};

#ifdef _WIN32
class TCanvas;
struct HRGN__;
// A region of R (canvas coordinates) in Canvas's device units, cut to the
// canvas's clip region when it has one, which OldRgn receives (else
// nullptr). While printing the mapping's extents scale it. The caller
// deletes both.
void MakeClipRegion(TCanvas* Canvas, const TRect& R, bool Printing, HRGN__*& NewRgn, HRGN__*& OldRgn);
#endif
