// The document root and the classes the parser and the section layer build
// the tree of, as far as their own parts of the system have come: what is
// not yet laid out or drawn here keeps its arguments in plain fields (see
// StandIns.cpp) so that a parsed tree stays whole and can be walked.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frame/Classes.h"
#include "frame/Types.h"
#include "html/css/StyleList.h"
#include "html/layout/Attributes.h"
#include "html/layout/Cells.h"

constexpr int32_t DefaultPixelsPerInch = 96;

// What the parser and the document ask of the viewer that owns them.
class IHtmlViewer {
public:
    virtual ~IHtmlViewer() = default;
    // Reports parsing progress.
    virtual void htProgress(int32_t Percent) = 0;
    // The stream of a linked resource, nullptr when there is none;
    // PathOfUrl receives the folder it came from.
    virtual void htStreamRequest(String& Url, TStream*& Stream, String& PathOfUrl) = 0;
    // The stream of Url is no longer needed.
    virtual void htStreamRequested(const String& Url, TStream* Stream) = 0;
    // The code page of the document being parsed.
    virtual void SetCodePage(int32_t Value) = 0;
    // The default page margins, in pixels.
    virtual int32_t MarginWidth() const = 0;
    virtual int32_t MarginHeight() const = 0;
};

// The properties of the open elements while a document is parsed: index 0
// holds the document's defaults, the last the innermost element.
class THtmlPropStack : public TPropStack {
public:
    // The innermost element's code page; Windows-1252 before any element.
    int32_t CodePage() const { return Count() ? Last()->CodePage() : 1252; }
    // Removes the top entry, never the defaults.
    void PopProp() {
        if (Count() >= 2) Delete(Count() - 1);
    }

    // Removes the innermost entry of Sym above the defaults, closing its
    // inline box when it has borders, and re-derives the entries that
    // stood above it from the one now below them.
    void PopAProp(TElemSymb Sym);

    ThtDocument* Document = nullptr;
    int32_t SIndex = -1;  // the tokenizer's source index; -1 before reading starts
};

// The document's style list: a stored ":hover" rule makes links active.
class THtmlStyleList : public TStyleList {
public:
    explicit THtmlStyleList(ThtDocument* ADocument);

    ThtDocument* Document;

protected:
    void NoteHoverRule(bool Value) override;
};

// The document: the top cell, its id table and its selection.
class ThtDocument : public TCell {
public:
    ThtDocument();
    ~ThtDocument() override;

    // Makes ID a jump target at SourceIndex: an anchor the id table owns.
    virtual void AddChPosObjectToIDNameList(const String& ID, int32_t SourceIndex);
    // Records the start or the end of an inline box with borders or a
    // background at source index SIndex.
    void ProcessInlines(int32_t SIndex, TProperties* Prop, bool Start);
    // Called by each section's AddSectionsToList, in document order.
    void AddToPositionList(TSectionBase* Section) { PositionList.Add(Section); }

    TIDObjectList* IDNameList() const { return FIDNameList.get(); }
    bool IsCopy() const { return FIsCopy; }
    int32_t PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int32_t Value) { FPixelsPerInch = Value; }
    TRect ViewPort() const { return FViewPort; }
    void SetViewPort(const TRect& Value) { FViewPort = Value; }

    int32_t SelB = 0;  // the selection, as character positions
    int32_t SelE = 0;
    int32_t ProgressStart = 100;  // the percentage that the end of parsing stands for
    IHtmlViewer* TheOwner = nullptr;
    THtmlPropStack FPropStack;  // lent to the parser for a parse
    bool FUseQuirksMode = false;
    std::unique_ptr<THtmlStyleList> Styles;
    bool StopTab = false;      // too many links for the tab order
    bool LinksActive = false;  // links react to the mouse
    struct TInlineMark {
        int32_t SIndex;
        TProperties* Prop;
        bool Start;
    };
    std::vector<TInlineMark> InlineMarks;  // kept by ProcessInlines until inline boxes are built
    TSectionBaseList PositionList{false};
    TDrawList DrawList;

protected:
    std::unique_ptr<TIDObjectList> FIDNameList = std::make_unique<TIDObjectList>();
    bool FIsCopy = false;
    int32_t FPixelsPerInch = DefaultPixelsPerInch;
    TRect FViewPort{0, 0, 0, 0};
};

// A CSS block box; its content is MyCell.
class TBlock : public TBlockBase {
public:
    TBlock(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop);
    TBlock(TCellBasic* Parent, const TBlock& Source);

    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    void AddSectionsToList() override;
    void Dump(int32_t Depth, String& Out) const override;

    std::unique_ptr<TBlockCell> MyCell;
    ThtMarginArray MargArray{};
    bool TopAuto = false;
    bool BottomAuto = false;
    int32_t LeftP = 0;  // the content's document position
    int32_t TopP = 0;
    int32_t ContentWidth = 0;
};

// A list item; its cell may end in a block whose margin is dropped.
class TBlockLI : public TBlock {
public:
    using TBlock::TBlock;
    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
};

// A run of inline content. While the parser builds it, it holds the
// characters with their source positions; ProcessText makes them its text.
class TSection : public TSectionBase {
public:
    TSection(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop, TUrlTarget* AnURL,
             bool FirstItem);
    TSection(TCellBasic* Parent, const TSection& Source);

    std::unique_ptr<THtmlNode> CreateCopy(TCellBasic* Parent) const override;
    bool FindClearing(ThtClearStyle& Clr) const override;

    void AddChar(Char C, int32_t Index);
    void AddTokenObj(TTokenObj& T);
    // Makes the collected characters the section's text.
    void ProcessText(int32_t TagIndex);
    // Detaches the section from the document's lists before it is freed.
    void CheckFree() {}
    bool HoldsBuildingData() const { return !SIndexList.empty(); }
    ThtWhiteSpaceStyle WhiteSpace() const { return FWhiteSpace; }
    void SetWhiteSpace(ThtWhiteSpaceStyle Value) { FWhiteSpace = Value; }
    const String& Text() const { return BuffS; }

    bool AnchorName = false;

protected:
    String BuffS;                       // the text
    std::vector<int32_t> SIndexList;    // source positions of characters not yet processed
    String Building;                    // characters not yet processed
    ThtWhiteSpaceStyle FWhiteSpace = wsNormal;
};

class TFontObj : public TFontObjBase {};

// What the tokenizer asks of a form control.
class TFormControlObj : public TObject {
public:
    // Makes the current contents the initial value.
    virtual void ResetToValue();
};

// A TEXTAREA's control.
class TTextAreaFormControlObj : public TFormControlObj {
public:
    // Appends one line of initial text.
    virtual void AddStr(const String& S);
    void ResetToValue() override;

    String Text;       // the lines added so far
    String InitValue;  // the text when it was last reset
};

// A picture element; DrawInline draws it beside text.
class TImageObj : public TObject {
public:
    virtual void DrawInline(TCanvas* Canvas, int32_t X, int32_t Y, int32_t YBaseline, TFontObj* FO);
};
