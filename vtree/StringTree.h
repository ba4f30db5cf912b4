// TCustomVirtualStringTree: the tree that shows text. It stores no text: each
// cell's text is asked of the application whenever it is needed, with a
// default text when no handler answers. It measures, shortens, aligns and
// paints that text and keeps each node's main text width cached.
#pragma once

#include "vtree/AncestorVCL.h"

class TCustomVirtualStringTree;

using TDimension = int32_t;

enum TVSTTextSourceType { tstAll, tstInitialized, tstSelected, tstCutCopySet, tstVisible, tstChecked };
enum TOldVTStringOption { soSaveCaptions, soShowStaticText };

// The texts of one cell, as the text events fill them in.
struct TVSTGetCellTextEventArgs {
    TVSTGetCellTextEventArgs(PVirtualNode ANode, TColumnIndex AColumn, TVTExportType AExportType = etNone)
        : Node(ANode), Column(AColumn), ExportType(AExportType) {}

    PVirtualNode Node;
    TColumnIndex Column;
    String CellText;
    String StaticText;
    TAlignment StaticTextAlignment = taLeftJustify;
    TVTExportType ExportType;
};

using TVSTGetTextEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                                            TVSTTextType TextType, String& CellText)>;
using TVSTGetCellTextEvent = std::function<void(TCustomVirtualStringTree* Sender, TVSTGetCellTextEventArgs& E)>;
using TVSTGetHintEvent = std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column,
                                            TVTTooltipLineBreakStyle& LineBreakStyle, String& HintText)>;
using TVSTNewTextEvent =
    std::function<void(TBaseVirtualTree* Sender, PVirtualNode Node, TColumnIndex Column, const String& NewText)>;
using TVSTShortenStringEvent =
    std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node, TColumnIndex Column,
                       const String& S, TDimension TextSpace, String& Result, bool& Done)>;
using TVTMeasureTextEvent = std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node,
                                               TColumnIndex Column, const String& Text, TDimension& Extent)>;
using TVTDrawTextEvent =
    std::function<void(TBaseVirtualTree* Sender, TCanvas* TargetCanvas, PVirtualNode Node, TColumnIndex Column,
                       const String& Text, const TRect& CellRect, bool& DefaultDraw)>;

// The string tree's options with their properties published.
class TStringTreeOptions : public TCustomStringTreeOptions {
public:
    using TCustomStringTreeOptions::TCustomStringTreeOptions;
};

class TCustomVirtualStringTree : public TVTAncestorVcl {
public:
    explicit TCustomVirtualStringTree(TComponent* AOwner);
    ~TCustomVirtualStringTree() override;

    // The cell's text: DefaultText unless a handler answers another.
    String Text(PVirtualNode Node, TColumnIndex Column) { return GetText(Node, Column); }
    String GetText(PVirtualNode Node, TColumnIndex Column);
    // Hands the text to OnNewText and repaints the node.
    void SetText(PVirtualNode Node, TColumnIndex Column, const String& Value);
    String StaticText(PVirtualNode Node, TColumnIndex Column) { return GetStaticText(Node, Column); }
    String GetStaticText(PVirtualNode Node, TColumnIndex Column);
    const String& DefaultText() const { return FDefaultText; }
    void SetDefaultText(const String& Value);
    TCustomStringTreeOptions* TreeOptions() {
        return static_cast<TCustomStringTreeOptions*>(TBaseVirtualTree::TreeOptions());
    }
    void SetTreeOptions(TCustomStringTreeOptions* Value) { TreeOptions()->Assign(Value); }

    // The height DrawTextW needs for the cell's text (S, or the cell's own
    // text when S is empty) in the cell's width.
    virtual int32_t ComputeNodeHeight(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column, String S = {});

    // The node's cached main text width (0: not measured), nil for a nil node.
    int32_t* CachedTextWidth(PVirtualNode Node);
    // Forgets the cached width of Node (never the root's) and, with
    // Recursive, of all its descendants.
    void ResetCachedTextWidths(PVirtualNode Node, bool Recursive);

    // The content of the nodes of Source in the clipboard format Format as
    // movable global memory; 0 when the format is not one the tree renders.
    HGLOBAL ContentToClipboard(WORD Format, TVSTTextSourceType Source);
    HRESULT RenderOLEData(const FORMATETC& FormatEtcIn, STGMEDIUM& Medium, bool ForClipboard) override;
    // Whether the tree's export mode lets Node into the HTML and RTF renderings.
    bool PassesExportFilter(PVirtualNode Node);

    void GetTextInfo(PVirtualNode Node, TColumnIndex Column, TFont* AFont, TRect& R, String& Text) override;
    PVirtualNode AddChild(PVirtualNode Parent, void* UserData = nullptr) override;
    TRect InvalidateNode(PVirtualNode Node) override;
    void ReinitNode(PVirtualNode Node, bool Recursive, bool ForceReinit = false) override;
    void RemoveFromSelection(PVirtualNode Node) override;
    void SetChildCount(PVirtualNode Node, uint32_t NewChildCount) override;

    TVSTGetTextEvent OnGetText;
    TVSTGetCellTextEvent OnGetCellText;
    TVSTGetHintEvent OnGetHint;
    TVSTNewTextEvent OnNewText;
    TVSTShortenStringEvent OnShortenString;
    TVTMeasureTextEvent OnMeasureTextWidth;
    TVTMeasureTextEvent OnMeasureTextHeight;
    TVTDrawTextEvent OnDrawText;

protected:
    // ---- Operations of the string tree ---------------------------------------------
    virtual void PaintCellText(TVTPaintInfo& PaintInfo, uint32_t TextOutFlags, String Text);
    virtual void PaintCellStaticText(TVTPaintInfo& PaintInfo, TAlignment TextAlignment, const String& Text);
    virtual int32_t MeasureStaticTextWidth(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column,
                                           const String& Text);
    virtual int32_t MeasureCellTextWidth(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column, const String& Text);
    // Fills E from OnGetCellText or, without it, from OnGetText.
    virtual void QueryCellText(TVSTGetCellTextEventArgs& E);
    virtual void CommitCellText(PVirtualNode Node, TColumnIndex Column, const String& Text);
    virtual String TruncateCellText(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column, const String& S,
                                    int32_t Width, int32_t EllipsisWidth);
    virtual void DrawCellText(TVTPaintInfo& PaintInfo, String Text, const TRect& CellRect, UINT Format);
    virtual TSize MeasureCellText(TCanvas* Canvas, PVirtualNode Node, TColumnIndex Column, const String& Text);

    // ---- Overrides of the core tree -----------------------------------------------
    void NextPaintColumn(TVTPaintInfo& PaintInfo, TColumnIndex& NextNonEmpty) override;
    bool DoGetCellIsEmpty(PVirtualNode Node, TColumnIndex Column) override;
    void DoAddToSelection(PVirtualNode Node) override;
    // OnCreateEditor's link or, without one, a TStringEditLink.
    IVTEditLink* DoCreateEditor(PVirtualNode Node, TColumnIndex Column) override;
    String DoGetHintText(PVirtualNode Node, TColumnIndex Column, TVTTooltipLineBreakStyle& LineBreakStyle) override;
    String DoGetTooltipText(PVirtualNode Node, TColumnIndex Column,
                            TVTTooltipLineBreakStyle& LineBreakStyle) override;
    int32_t ExtraNodeWidth(PVirtualNode Node, TColumnIndex Column, TCanvas* Canvas = nullptr) override;
    int32_t NodeContentWidth(PVirtualNode Node, TColumnIndex Column, TCanvas* Canvas = nullptr) override;
    int32_t DoIncrementalSearch(PVirtualNode Node, const String& Text) override;
    void DoPaintNode(TVTPaintInfo& PaintInfo) override;
    TTreeOptionsClass OptionsClass() override;
    void MainColumnChanged() override;
    bool ReadChunk(TStream* Stream, int32_t Version, PVirtualNode Node, int32_t ChunkType, int32_t ChunkSize) override;
    void WriteChunks(TStream* Stream, PVirtualNode Node) override;
    void Dispatch(TMessage& Message) override;
    void WMSetFont(TMessage& Message);

    // ---- Fields ---------------------------------------------------------------------
    uint32_t FInternalDataOffset = 0;
    String FDefaultText;
    int32_t FTextHeight = 0;
    int32_t FEllipsisWidth = 0;
    std::unique_ptr<TStringList> FPreviouslySelected;

private:
    friend class TContentExport;
    // Enters the string tree's clipboard formats, once per process.
    static void RegisterStringTreeFormats();
    void PrepareCellFont(TVTPaintInfo& PaintInfo);
    // The text of the column that restores the selection, as OnGetText answers it.
    String RestoreSelectionText(PVirtualNode Node);
};

// The string tree with its properties published.
class TVirtualStringTree : public TCustomVirtualStringTree {
public:
    using TCustomVirtualStringTree::TCustomVirtualStringTree;

protected:
    TTreeOptionsClass OptionsClass() override;
};
