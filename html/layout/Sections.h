// The nodes of a document and the sections that cells stack: the node base
// with its computed box placement, the section interface with its default
// answers, the list that holds sections, the block base, the line break
// that clears floats and the anchor at a character position.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frame/SlotStore.h"
#include "frame/Types.h"
#include "html/css/Properties.h"
#include "html/input/Attributes.h"
#include "html/input/HtmlLists.h"

class TCanvas;               // drawing passes, in the platform's files
class ThtMeasuringCanvas;    // layout passes: text measuring only
class TBlock;
class TSection;
class TCellBasic;
class TSectionBaseList;
class ThtDocument;
class TIndentManager;

using ThtRectIntegers = std::array<int32_t, 4>;  // indexed by ThtRectEdge

enum ThtguResult { guUrl, guControl, guTitle };

enum ThtJustify : uint8_t { NoJustify, Left, Centered, Right, FullJustify };
using ThtguResultType = TSet<ThtguResult>;

// Left and top of DrawRect before the first layout, and ContentTop.
constexpr int32_t NotLaidOut = 999999999;

// A kept entry and the sizes it was read at, for values read from it once
// and kept by the document for the next node made from it: the sections of
// a table's cells are made from one shared entry.
struct TEntryReading {
    std::shared_ptr<const TProperties> Source;  // held, so that its address names no other entry
    int32_t EmSize = 0, ExSize = 0, PixelsPerInch = 0;

    // Kept entries do not change, so the same entry read at the same sizes reads alike.
    bool Fit(const TProperties* Kept, int32_t AEmSize, int32_t AExSize, int32_t APixelsPerInch) const {
        return Kept == Source.get() && AEmSize == EmSize && AExSize == ExSize && APixelsPerInch == PixelsPerInch;
    }
};

// What a node reads for its box placement.
struct TNodePlacement : TEntryReading {
    ThtDisplayStyle Display = pdUnassigned;
    ThtBoxPositionStyle Positioning = posStatic;
    ThtRectIntegers Positions{};
    ThtAlignmentStyle Floating = aNone;
    ThtClearStyle Clearing = clrNone;
};

// What a section's values depend on beside its entry: the height of its
// first run's font (the line height scales it) and the white space it
// starts from.
struct TSectionStart {
    int32_t FontHeight = 0;
    ThtWhiteSpaceStyle Initial = wsNormal;
    bool NoBreak = false;  // made inside NOBR

    bool operator==(const TSectionStart&) const = default;
};

// What a section reads for its lines.
struct TSectionValues : TEntryReading {
    TSectionStart Start;
    ThtAlignmentStyle VertAlign = aNone;
    int32_t LineHeight = -1;
    int32_t TextIndent = 0;
    bool IndentIsPercent = false;
    ThtJustify Justify = Left;
    bool BreakWord = false;
    ThtWhiteSpaceStyle WhiteSpace = wsNormal;

    bool Fit(const TProperties* Kept, int32_t AEmSize, int32_t AExSize, int32_t APixelsPerInch,
             const TSectionStart& AStart) const {
        return TEntryReading::Fit(Kept, AEmSize, AExSize, APixelsPerInch) && AStart == Start;
    }
};

// An object's or a form control's box values (margins, borders and sizes
// in pixels, with whether its width and height are percentages) as read
// from its kept entry when it was made, a percentage against BaseWidth;
// the document keeps the last ones read.
struct TObjectBoxValues : TEntryReading {
    int32_t BaseWidth = 0;
    int32_t BorderWidth = 0;
    ThtMarginArray Pixels{};
    bool PercentWidth = false, PercentHeight = false;

    bool Fit(const TProperties* Kept, int32_t AEmSize, int32_t AExSize, int32_t ABaseWidth, int32_t ABorderWidth,
             int32_t APixelsPerInch) const {
        return TEntryReading::Fit(Kept, AEmSize, AExSize, APixelsPerInch) && ABaseWidth == BaseWidth &&
               ABorderWidth == BorderWidth;
    }
};

class THtmlNode : public TIDObject, public TStoredObject {
public:
    // Attributes are shared (a copy of the list), Properties kept
    // (KeepProperties); the id is trimmed.
    THtmlNode(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Properties,
              const String& ID);
    // A print copy sharing Source's attributes and properties.
    THtmlNode(TCellBasic* Parent, const THtmlNode& Source);
    ~THtmlNode() override;

    // Registers the node under its id once it is whole.
    void AfterConstruction() override;
    // Makes the document's id table name this node under its id.
    void RegisterID();

    virtual TBlock* ContainingBlock() const;
    virtual bool FindClearing(ThtClearStyle& Clr) const;
    virtual ThtDisplayStyle OuterDisplay() const;
    virtual ThtDisplayStyle InnerDisplay() const;
    bool IsPrintCopy() const;
    virtual std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const = 0;
    virtual int32_t IndexOf(const THtmlNode* /*Child*/) const { return -1; }

    // The space that clearing adds above the node at Y.
    int32_t ClearDrop(const TIndentManager& IMgr, int32_t Y) const;
    TRect ContainingRect() const;

    ThtDocument* Document() const { return FDocument; }
    void SetDocument(ThtDocument* Value) { FDocument = Value; }
    TBlock* OwnerBlock() const { return FOwnerBlock; }
    TCellBasic* OwnerCell() const { return FOwnerCell; }
    // A node moved into another cell takes that cell's block as its owner.
    void SetOwnerCell(TCellBasic* Value);
    ThtDisplayStyle Display() const { return FDisplay; }
    void SetDisplay(ThtDisplayStyle Value) { FDisplay = Value; }
    int32_t EmSize() const { return FEmSize; }
    int32_t ExSize() const { return FExSize; }
    TElemSymb Symbol() const { return FProperties->PropSym; }
    const TAttributeList* Attributes() const { return FAttributes.Count() > 0 ? &FAttributes : nullptr; }
    const TProperties* Properties() const { return FProperties.get(); }
    ThtClearStyle Clearing() const { return FClearing; }

protected:
    // Takes the node's entry out of the document's id table.
    void UnregisterID();
    // Display, positioning, offsets, float and clearing from FProperties.
    TNodePlacement ReadPlacement(int32_t PixelsPerInch) const;

    ThtDocument* FDocument = nullptr;
    TBlock* FOwnerBlock = nullptr;
    TCellBasic* FOwnerCell = nullptr;
    // Shared with print copies, which never outlive their use of them.
    // Empty, sharing nothing, when the node was made without or with an
    // empty list, which answer every question alike. Held in the node, so
    // that a node with attributes takes no block of its own for them.
    const TAttributeList FAttributes;
    std::shared_ptr<const TProperties> FProperties;
    ThtDisplayStyle FDisplay = pdUnassigned;
    int32_t FEmSize = 0;
    int32_t FExSize = 0;
    ThtBoxPositionStyle FPositioning = posStatic;
    ThtRectIntegers FPositions{};
    ThtAlignmentStyle FFloating = aNone;
    ThtClearStyle FClearing = clrNone;
    int32_t FIndent = 0;
};

// One line per section of Sections and of what they hold, in document order.
String DumpSections(const TSectionBaseList& Sections, int32_t Depth = 0);

// A node created and registered under its id.
template <class T, class... TArgs>
std::unique_ptr<T> CreateNode(TArgs&&... Args) {
    auto Node = std::make_unique<T>(std::forward<TArgs>(Args)...);
    Node->AfterConstruction();
    return Node;
}

class TSectionBase : public THtmlNode {
public:
    // The id and class from Properties, else from Attributes.
    TSectionBase(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Properties);
    TSectionBase(TCellBasic* Parent, const TSectionBase& Source);

    virtual bool CursorToXY(ThtMeasuringCanvas* Canvas, int32_t Cursor, int32_t& X, int32_t& Y) const;
    virtual int32_t DrawLogic1(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t XRef, int32_t YRef,
                               int32_t AWidth, int32_t AHeight, int32_t BlHt, TIndentManager& IMgr,
                               int32_t& MaxWidth, int32_t& Curs);
    virtual int32_t Draw1(TCanvas* Canvas, const TRect& ARect, TIndentManager& IMgr, int32_t X, int32_t XRef,
                          int32_t YRef);
    virtual int32_t FindCursor(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t& XR, int32_t& YR,
                               int32_t& CaretHt, bool& Intext) const;
    virtual int32_t FindDocPos(int32_t SourcePos, bool Prev) const;
    virtual int32_t FindSourcePos(int32_t DocPos) const;
    virtual int32_t FindString(int32_t From, const String& ToFind, bool MatchCase) const;
    virtual int32_t FindStringR(int32_t From, const String& ToFind, bool MatchCase) const;
    virtual bool GetChAtPos(int32_t Pos, Char& Ch, TSectionBase*& Obj) const;
    virtual ThtguResultType GetURL(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, TUrlTarget*& UrlTarg,
                                   TIDObject*& FormControl, String& ATitle) const;
    virtual bool PtInObject(int32_t X, int32_t Y, TObject*& Obj, int32_t& IX, int32_t& IY);
    virtual bool PtInDrawRect(int32_t X, int32_t Y, int32_t& IX, int32_t& IY) const;
    virtual void AddSectionsToList();
    virtual void CopySelectedText() {}
    virtual void MinMaxWidth(ThtMeasuringCanvas* Canvas, int32_t& Min, int32_t& Max, int32_t AvailableWidth,
                             int32_t AvailableHeight);
    // The section as text or as a block, nullptr when it is not one: a
    // virtual call where every node of a parse asks, not a cast.
    virtual TSection* AsSection() { return nullptr; }
    virtual TBlock* AsBlock() { return nullptr; }
    // Appends a line of the section's class, label, positions and layout
    // fields at Depth, then the lines of what it holds.
    virtual void Dump(int32_t Depth, String& Out) const;
    // "tag.class#id" of the element, for dumps: made when asked from the
    // attributes and properties the node keeps, which do not change.
    virtual String TagClass() const;

    int32_t StartCurs = 0;
    int32_t Len = 0;
    int32_t ZIndex = 0;
    int32_t YDraw = 0;
    int32_t DrawTop = 0, DrawBot = 0;
    int32_t ContentTop = NotLaidOut, ContentBot = 0;
    int32_t SectionHeight = 0;
    int32_t DrawHeight = 0;
    TRect DrawRect{NotLaidOut, NotLaidOut, 0, 0};

protected:
    int32_t GetYPosition() const override { return ContentTop; }
};

// An ordered list of sections; frees them unless made as not owning. Its
// block, as its sections, comes from the document's store during a parse.
class TSectionBaseList : public THtmlObjectList<TSectionBase, TStoreAllocator<TSectionBase*>> {
public:
    using THtmlObjectList::THtmlObjectList;

    virtual bool CursorToXY(ThtMeasuringCanvas* Canvas, int32_t Cursor, int32_t& X, int32_t& Y) const;
    virtual int32_t FindDocPos(int32_t SourcePos, bool Prev) const;
    bool PtInObject(int32_t X, int32_t Y, TObject*& Obj, int32_t& IX, int32_t& IY) const;
};

class TBlockBase : public TSectionBase {
public:
    TBlockBase(TCellBasic* Parent, int32_t Position, const TAttributeList* Attributes, const TProperties* Prop);
    TBlockBase(TCellBasic* Parent, const TBlockBase& Source) : TSectionBase(Parent, Source) {}

    ThtBoxPositionStyle Positioning() const { return FPositioning; }
    void SetPositioning(ThtBoxPositionStyle Value) { FPositioning = Value; }
    const ThtRectIntegers& Positions() const { return FPositions; }
    ThtAlignmentStyle Floating() const { return FFloating; }
    void SetFloating(ThtAlignmentStyle Value) { FFloating = Value; }
    int32_t Indent() const { return FIndent; }
    void SetIndent(int32_t Value) { FIndent = Value; }
};

// A BR that clears floats: it takes the height that passes them.
class TLineBreak : public TSectionBase {
public:
    TLineBreak(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Properties);
    TLineBreak(TCellBasic* Parent, const TLineBreak& Source) : TSectionBase(Parent, Source) {}

    bool FindClearing(ThtClearStyle& Clr) const override;
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
};

// The CLEAR attribute's answer when the properties give none.
bool FindClearingAttribute(const THtmlNode& Node, bool Inherited, ThtClearStyle& Clr);

// A character position registered under an id or anchor name; the id
// table owns it.
class TChPosObj : public TIDObject {
public:
    TChPosObj(ThtDocument* ADocument, int32_t Pos);

    bool OwnedByIDList() const override { return true; }
    ThtDocument* Document() const { return FDocument; }
    int32_t ChPos() const { return FChPos; }
    void SetChPos(int32_t Value) { FChPos = Value; }

protected:
    int32_t GetYPosition() const override;

private:
    ThtDocument* FDocument;
    int32_t FChPos;
};
