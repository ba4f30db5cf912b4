// The fonts of text runs: from a character of a section on, its text is
// drawn in a run's font until the next run begins. A run also carries the
// link it belongs to, with the fonts of the link's states and the tab stop
// that gives the link its place in the tab order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "html/css/Fonts.h"
#include "html/input/Attributes.h"

class TSection;
class ThtDocument;
class TFontObj;
class TLinkList;

// The place of a link in the tab order: a control the viewer keeps off
// screen on its paint panel, whose focus and keys go to one run of the link.
class IHtmlTabControl {
public:
    virtual ~IHtmlTabControl() = default;
    virtual void SetTabOrder(int32_t Value) = 0;
    // The run that the control's focus and keys go to from now on.
    virtual void SetLink(TFontObj* Link) = 0;
};

class TFontObj : public TFontObjBase {
public:
    // A run made as `new (ASection) TFontObj(ASection, ...)` in a section of
    // a document takes its memory from the document's node store, which
    // keeps it for the next page read into the document: a page has runs
    // by the hundred thousand, and the heap would give their memory back to
    // the system and fault it in again at each load. Any other run comes
    // from the heap.
    static void* operator new(size_t Size, TSection* ASection);
    static void* operator new(size_t Size);
    static void operator delete(void* Run);
    // Frees the memory of a run whose constructor threw.
    static void operator delete(void* Run, TSection* ASection);

    // A run of ASection from Position on in a copy of F (the default font
    // for nullptr).
    TFontObj(TSection* ASection, ThtFont* F, int32_t Position);
    // A print copy of T: links are drawn in their plain link font.
    TFontObj(TSection* ASection, const TFontObj& T);
    // Takes the tab stop out of the document's tab order.
    ~TFontObj() override;

    void ReplaceFont(ThtFont* F);
    void ConvertFont(const ThtFontInfo& FI);
    // Takes the metrics of TheFont again.
    void FontChanged();
    int32_t GetHeight(int32_t& Desc) const {
        Desc = Descent;
        return FontHeight;
    }

    bool Visited() const { return FVisited; }
    void SetVisited(bool Value);
    bool Hover() const { return FHover; }
    void SetHover(bool Value);
    // The font of FIArray the link's state selects.
    int32_t FontInfoIndex() const;
    void CreateFIArray();
    // Hover on this run and the neighbouring runs of List of the same link.
    void SetAllHovers(TLinkList& List, bool Value);
    // Gives the link a tab stop, unless an earlier run of it has one; a
    // positive TabIndex files it in the document's tab order.
    void CreateTabControl(int32_t TabIndex);
    // Line layout tells each run the y of its line; a link's tab stop keeps it.
    void SetYValue(int32_t Value);
    // The tab stop took or lost the focus.
    void EnterEvent(TObject* Sender);
    void ExitEvent(TObject* Sender);
    // Enter follows the link and answers true (Key becomes 0); other keys
    // are the viewer's.
    bool KeyDownEvent(TObject* Sender, uint16_t& Key);

    int32_t DrawYY() const { return FYValue; }
    const String& URL() const { return UrlTarget().URL; }

    String Title;
    bool Active = false;  // the link has the keyboard focus
    int32_t Pos = 0;      // the first character of the run in its section
    ThtFont TheFont;  // in the run's own block
    // Links only: plain, visited, hovered, both; shared with the link's
    // properties and other runs, so never changed in place.
    std::shared_ptr<TFontInfoArray> FIArray;
    int32_t FontHeight = 0;
    int32_t tmHeight = 0;
    int32_t tmMaxCharWidth = 0;
    int32_t Overhang = 0;
    int32_t Descent = 0;
    ThtAlignmentStyle SScript = aNone;
    std::unique_ptr<IHtmlTabControl> TabControl;

private:
    ThtDocument* Document() const;
    // Active on this run and the following runs of the same link.
    void SetActive(bool Value);

    friend class TLinkList;

    TSection* FSection;
    // The mark of the link list that holds the run (TLinkList::Contains).
    uint64_t FLinkMark = 0;
    bool FVisited = false;
    bool FHover = false;
    int32_t FYValue = 0;
};

// The runs of one section, ordered by Pos, the first at 0; owns them.
class TFontList : public TFontObjBaseList {
public:
    using TFontObjBaseList::TFontObjBaseList;
    // Print copies of T's runs for ASection.
    TFontList(TSection* ASection, const TFontList& T);

    TFontObj* GetFont(int32_t Index) const { return static_cast<TFontObj*>(Items(Index)); }
    // The font of the run that holds Posn; OHang its italic overhang.
    ThtFont* GetFontAt(int32_t Posn, int32_t& OHang) const;
    // The run that holds Posn; nullptr before the first.
    TFontObj* GetFontObjAt(int32_t Posn) const;
    // Its index; -1 before the first.
    int32_t RunIndexAt(int32_t Posn) const;
    // The same, answering how many characters from Posn the run still
    // covers in a text of Leng characters.
    int32_t GetFontObjAt(int32_t Posn, int32_t Leng, TFontObj*& Obj) const;
    // The character at N was removed: later runs move back by one, and a
    // run left empty goes (its tab stop moves to the next run of its link).
    void Decrement(int32_t N, ThtDocument* Document);
    // Characters were removed: each run moves to NewPos of its start, and
    // the runs left empty go as in Decrement.
    void MoveBack(const std::function<int32_t(int32_t)>& NewPos, ThtDocument* Document);
};

// Every run of the document that belongs to a link, in document order; the
// sections own them.
class TLinkList : public TFontList {
public:
    TLinkList() : TFontList(false) {}
    // Membership is answered by the run itself, which carries the mark of
    // the list that holds it: a page joins its links without a look-up,
    // and clearing the list takes a new mark instead of visiting its runs.
    bool Contains(const TFontObj* Run) const { return Run->FLinkMark == FMark; }
    // Places come from a table made at the first question after a change.
    int32_t IndexOf(const TFontObjBase* Run) const;
    int32_t Add(TFontObj* Run) {
        Run->FLinkMark = FMark;
        FPlacesStale = true;
        return TFontList::Add(Run);
    }
    int32_t Remove(TFontObj* Run);
    void Clear() {
        FMark = NewMark();
        FPlaces.clear();
        FPlacesStale = false;
        TFontList::Clear();
    }

private:
    // A mark no list has had, never 0 (a run in no list).
    static uint64_t NewMark();

    uint64_t FMark = NewMark();
    mutable std::unordered_map<const TFontObjBase*, int32_t> FPlaces;
    mutable bool FPlacesStale = false;
};
