// In-place editing: the edit-link interface through which the tree drives
// an editor over a cell, the link classes and the string tree's edit box.
#pragma once

#include "frame/ComObj.h"
#include "frame/StdCtrls.h"
#include "vtree/Types.h"

class TCustomVirtualStringTree;

inline constexpr IID IID_IVTEditLink = {0x2BE3EAFA, 0x5ACB, 0x45B4, {0x9D, 0x9A, 0xB5, 0x8B, 0xCC, 0x49, 0x6E, 0x17}};

// What the tree asks of an in-place editor. A false answer refuses.
struct IVTEditLink : public IUnknown {
    // Shows the editor and gives it the focus.
    virtual bool BeginEdit() = 0;
    // Stops editing and discards the text.
    virtual bool CancelEdit() = 0;
    // Stops editing and stores the text.
    virtual bool EndEdit() = 0;
    // Binds the link to a cell and makes the editor.
    virtual bool PrepareEdit(TBaseVirtualTree* Tree, PVirtualNode Node, TColumnIndex Column) = 0;
    virtual void ProcessMessage(TMessage& Message) = 0;
    // Places the editor over R, in the tree's client coordinates.
    virtual void SetBounds(TRect R) = 0;
};

class TBaseEditLink;
using TEditLinkPrepareEditEvent = std::function<void(TBaseEditLink* Sender, TControl*& Edit, bool& Result)>;
using TEditLinkEditEvent = std::function<void(TBaseEditLink* Sender, bool& Result)>;

// A link that hosts an editor control it owns; once an end or cancel has
// been accepted it is stopping and refuses everything else.
class TBaseEditLink : public TInterfacedObject<IVTEditLink, IID_IVTEditLink> {
public:
    bool BeginEdit() override;
    bool CancelEdit() override;
    bool EndEdit() override;
    virtual TRect GetBounds() = 0;
    bool PrepareEdit(TBaseVirtualTree* Tree, PVirtualNode Node, TColumnIndex Column) override;

    TCustomVirtualStringTree* Tree() const { return FTree; }
    PVirtualNode Node() const { return FNode; }
    TColumnIndex Column() const { return FColumn; }
    bool Stopping() const { return FStopping; }
    TAlignment Alignment() const { return FAlignment; }
    TBiDiMode BiDiMode() const { return FBiDiMode; }

    TEditLinkPrepareEditEvent OnPrepareEdit;
    TEditLinkEditEvent OnBeginEdit;
    TEditLinkEditEvent OnEndEdit;
    TEditLinkEditEvent OnCancelEdit;

protected:
    virtual void DoBeginEdit(bool& Result);
    virtual void DoCancelEdit(bool& Result);
    virtual void DoEndEdit(bool& Result);
    virtual void DoPrepareEdit(bool& Result);
    // Frees the hosted control and takes Value in its place.
    void SetEditControl(TControl* Value);

    TControl* FEdit = nullptr;
    TCustomVirtualStringTree* FTree = nullptr;
    PVirtualNode FNode = nullptr;
    TColumnIndex FColumn = NoColumn;
    bool FStopping = false;
    TAlignment FAlignment = taLeftJustify;
    TBiDiMode FBiDiMode = bdLeftToRight;
};

// A link whose editor is a windowed control: shown and focused to begin,
// hidden to stop, released through its window when the link goes.
class TWinControlEditLink : public TBaseEditLink {
public:
    ~TWinControlEditLink() override;

    bool BeginEdit() override;
    bool CancelEdit() override;
    bool EndEdit() override;
    TRect GetBounds() override;
    void ProcessMessage(TMessage& Message) override;

    TWinControl* Edit() const { return static_cast<TWinControl*>(FEdit); }
    void SetEdit(TWinControl* Value) { SetEditControl(Value); }
};

class TStringEditLink;

// The string tree's edit box. It keeps its link alive while it edits, ends
// or cancels the edit by the keys, and frees itself on CM_RELEASE.
class TVTEdit : public TCustomEdit {
public:
    explicit TVTEdit(TStringEditLink* Link);
    ~TVTEdit() override;

    void ClearLink() { FLink = nullptr; }
    void ClearRefLink();
    // Widens a single-line editor to its text.
    virtual void AdjustSizeToText();
    virtual int32_t MinimumHeight();
    // The text and "yG" (a rising and a falling letter) in the editor's font.
    virtual TSize TextExtent();
    // Frees the editor once the messages already posted to it are handled.
    virtual void Release();

protected:
    void CreateParams(TCreateParams& Params) override;
    void KeyPress(Char& Key) override;
    void Dispatch(TMessage& Message) override;

private:
    bool SingleLine() const;
    void WMKeyDown(TMessage& Message);
    // Return has ended the edit: moves on to the next cell as the edit
    // options say.
    void EditNextCell(TBaseVirtualTree* Tree, PVirtualNode Next);
    void WMDestroy(TMessage& Message);
    void CMExit();

    IVTEditLink* FRefLink = nullptr;
    TStringEditLink* FLink = nullptr;
};

// The string tree's default link: a TVTEdit over the cell's text.
class TStringEditLink : public TWinControlEditLink {
public:
    TStringEditLink();

    bool BeginEdit() override;
    bool CancelEdit() override;
    bool EndEdit() override;
    bool PrepareEdit(TBaseVirtualTree* Tree, PVirtualNode Node, TColumnIndex Column) override;
    void SetBounds(TRect R) override;
    virtual void SelectWholeText();

    TVTEdit* Edit() const { return static_cast<TVTEdit*>(FEdit); }

protected:
    friend class TVTEdit;
    TRect FTextBounds{};
};
