// Small value classes of the document that the HTML parser fills: element
// attributes, id-addressable objects and the id table, link targets, the
// selection-to-text collectors and the character buffers in which text is
// collected with the source position of every character.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frame/Classes.h"
#include "frame/SlotStore.h"
#include "html/input/HtmlSymb.h"
#include "html/input/HtmlLists.h"

// ---- Attributes ----------------------------------------------------------------

class TAttribute : public TObject {
public:
    // Value is the numeric value of the text; Value keeps it truncated
    // toward zero (within the 32-bit range), DblValue unrounded.
    TAttribute(TAttrSymb ASym, double AValue, const String& NameStr, String ValueStr, int32_t ACodePage);
    explicit TAttribute(const TAttribute& ASource);
    // A list moves its attributes when its storage grows or one is deleted.
    TAttribute(TAttribute&& ASource) noexcept;
    TAttribute& operator=(TAttribute&& ASource) noexcept;

    int32_t AsInteger() const { return Value; }
    double AsDouble() const { return DblValue; }
    const String& AsString() const { return Name; }
    // The attribute's name as written.
    std::wstring_view WhichName() const {
        return FListedName ? AttributeNameOfSymbol(Which) : std::wstring_view(FWhichName);
    }

    TAttrSymb Which;
    int32_t Value;
    double DblValue;
    String Name;  // the value text
    int32_t CodePage;

private:
    // A name written as Which's listed name (as the parser writes it) is
    // not copied: most attributes of a page are listed ones.
    bool FListedName;
    String FWhichName;  // the name when it is not the listed one
};

// A list of attributes in document order. Copies share the attributes
// until one of them changes, so that every node made from a tag holds its
// attributes without copying them. The attributes lie in the list's own
// storage: a pointer to one is valid while the list is unchanged.
class TAttributeList : public TObject {
public:
    TAttributeList() = default;
    // A copy of ASource; empty for nullptr.
    explicit TAttributeList(const TAttributeList* ASource);

    virtual std::unique_ptr<TAttributeList> Clone() const;
    virtual void Clear();

    void Add(std::unique_ptr<TAttribute> Attribute) { Items().push_back(std::move(*Attribute)); }
    // An attribute made in place, without an allocation of its own.
    void Add(TAttrSymb Sym, double Value, const String& Name, const String& Text, int32_t CodePage) {
        Items().emplace_back(Sym, Value, Name, Text, CodePage);
    }
    void Delete(int32_t Index) { Items().erase(Items().begin() + Index); }
    int32_t Count() const { return FItems ? static_cast<int32_t>(FItems->size()) : 0; }
    TAttribute* operator[](int32_t Index) const { return &(*FItems)[Index]; }

    // The first attribute of Sy; false, T untouched, when there is none.
    bool Find(TAttrSymb Sy, TAttribute*& T) const;
    // The text of the first attribute of Sy; empty when there is none.
    String TextOf(TAttrSymb Sy) const;
    // The id lower-cased, kept after the first answer that is not empty.
    const String& TheID() const;
    // The class names lower-cased, sorted and joined by ".".
    String TheClass() const;
    // The title, or an empty text; valid while the list is unchanged.
    const String& TheTitle() const;
    // One line "name=value" per attribute; the caller owns the list.
    std::unique_ptr<TStringList> CreateStringList() const;
    // Those lines as one text, each ended by CR LF, made without the list.
    String Lines() const;

private:
    // Shared with the nodes made from the tag: from the document's store
    // during a parse, as the nodes are.
    using TItems = std::vector<TAttribute, TStoreAllocator<TAttribute>>;
    // The items to change: this list's own, copied first when shared.
    TItems& Items();
    // Room a new list makes at once: most tags have no more attributes.
    static constexpr size_t FirstCapacity = 4;

    std::shared_ptr<TItems> FItems;  // nullptr for none
    mutable String SaveID;
};

// ---- Identifiers -------------------------------------------------------------

// Anything a page can address by its HTML id.
class TIDObject : public TObject {
public:
    explicit TIDObject(const String& AHtmlID);

    const String& Id() const { return FHtmlId; }
    const String& HtmlId() const { return FHtmlId; }
    int32_t YPosition() const { return GetYPosition(); }

    // True when the id table owns the object and frees it with its entry.
    virtual bool OwnedByIDList() const { return false; }

protected:
    virtual int32_t GetYPosition() const = 0;

private:
    String FHtmlId;
};

// The document's id table: sorted, case-insensitive; an id maps to the
// object registered last.
class TIDObjectList : public TStringList {
public:
    TIDObjectList();
    ~TIDObjectList() override;

    // AObject is a TIDObject (or nullptr).
    int32_t AddObject(const String& S, TObject* AObject) override;
    void Clear() override;
    TIDObject* GetIDObject(int32_t Index) const;

private:
    // Frees the object of entry Index when the table owns it; a failure
    // there costs only that object.
    void FreeOwned(int32_t Index);
};

// ---- Link targets ------------------------------------------------------------

struct TutText {
    int32_t Start;
    int32_t Last;
};

class TFontObjBase;
// A section's font runs, its block from the document's store during a parse.
using TFontObjBaseList = THtmlObjectList<TFontObjBase, TStoreAllocator<TFontObjBase*>>;

// Link numbers, unique within the run of the program.
extern int32_t LinkIDCounter;

// The link that a run of text belongs to.
class TUrlTarget : public TObject {
public:
    TUrlTarget() { Clear(); }

    // Takes a new link number; Attr gets one "name=value" line per attribute.
    void Assign(const String& AnUrl, const String& ATarget, const TAttributeList& L, int32_t AStart);
    void Assign(const TUrlTarget& UT);
    void Clear();
    // Whether the target is as Clear leaves it: no link at all.
    bool IsClear() const;
    // Sets the end of the link on this link's font runs at the end of List.
    void SetLast(const TFontObjBaseList& List, int32_t ALast);

    int32_t Start() const { return utText.Start; }
    int32_t Last() const { return utText.Last; }

    String URL;
    String Target;
    int32_t ID;
    String Attr;
    TutText utText;  // first and last character position of the text, -1 unset
    int32_t TabIndex;
};

// A run of text; most runs lie outside links and keep no link record.
class TFontObjBase : public TObject {
public:
    // The run's link, a cleared target when it has none.
    const TUrlTarget& UrlTarget() const;
    // The run's own record, made cleared when it had none.
    TUrlTarget& UrlTargetToChange();
    // A copy of Source, or no record when Source is clear.
    void SetUrlTarget(const TUrlTarget& Source);

private:
    std::unique_ptr<TUrlTarget> FUrlTarget;
};

// ---- Selection collectors ------------------------------------------------------

// Counts the characters a selection copies (#2 and #4, the placeholders of
// form controls and inline objects, are not text).
class TSelTextCount : public TObject {
public:
    virtual void AddText(const Char* P, int32_t Size);
    virtual int32_t Terminate();

protected:
    Char* Buffer = nullptr;
    int32_t BufferLeng = 0;  // in characters
    int32_t Leng = 0;        // characters counted or copied
};

// Copies the selection into a buffer of at least one character; what does
// not fit before the terminator is dropped.
class TSelTextBuf : public TSelTextCount {
public:
    TSelTextBuf(Char* ABuffer, int32_t Size);
    void AddText(const Char* P, int32_t Size) override;
    // Writes the terminator; answers the characters written with it.
    int32_t Terminate() override;
};

// ---- Character buffers ---------------------------------------------------------

// A growable run of characters, each with its source position.
class TCharCollection : public TObject {
public:
    TCharCollection() { SetCapacity(300); }

    // Inline: the tokenizer adds every character of a text this way.
    void Add(Char C, int32_t Index) {
        ++FCurrentIndex;
        if (FCurrentIndex >= Capacity()) SetCapacity(Capacity() + 50);
        FChars[FCurrentIndex - 1] = C;
        FIndices[FCurrentIndex] = Index;
    }
    // Count characters, each with its own position.
    void Add(const char16_t* Chars, const int32_t* Indices, int32_t Count);
    // Every character of S gets the position Index.
    void Add(const String& S, int32_t Index);

    // Empties the collection; its capacity stays.
    void Clear() { FCurrentIndex = 0; }
    String AsString() const { return FChars.substr(0, FCurrentIndex); }
    int32_t Capacity() const { return static_cast<int32_t>(FChars.size()); }
    void SetCapacity(int32_t Value);
    int32_t Size() const { return FCurrentIndex; }

private:
    friend class TTokenObj;

    String FChars;                  // its length is the capacity
    std::vector<int32_t> FIndices;  // element k belongs to character k, from 1
    int32_t FCurrentIndex = 0;
};

// A text token with one source position per character; the string is built
// only when asked for.
class TTokenObj : public TObject {
public:
    // Room for Capacity characters; a token grows as it needs.
    explicit TTokenObj(int32_t Capacity = 300) { SetCapacity(Capacity); }

    void AddUnicodeChar(Char Ch, int32_t Ind);
    void AddString(const TCharCollection& S);
    void Clear();

    int32_t Capacity() const { return static_cast<int32_t>(C.size()) - 1; }
    void SetCapacity(int32_t Value);
    int32_t Count() const { return FCount; }
    const String& S();

    std::vector<Char> C;     // used from element 1
    std::vector<int32_t> I;  // source positions, used from element 1

private:
    String St;
    bool StringOK = true;
    int32_t FCount = 0;
};
