/*
 * Implements the storage behind attribute lists, the id table, link records and the text buffers.
 * Copied attribute lists share one vector through a shared pointer, and Items separates them
 * before an attribute is added or deleted. A link draws its number from LinkIDCounter; copies of
 * the record keep that number, which is how SetLast recognises the runs of one link. TSelTextCount
 * and TSelTextBuf must treat special characters alike, since the first sizes the buffer the second
 * fills. TCharCollection gathers characters with their positions, and TTokenObj takes them over in
 * bulk.
 */
#include "html/input/Attributes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "frame/SysUtils.h"
#include "html/input/StylePars.h"

namespace {

// Truncated toward zero and kept within the 32-bit range (NaN gives 0).
int32_t TruncToInt32(double Value) {
    // NaN is the one value unequal to itself. It has to be caught first, because both range tests
    // are false for it and the cast would be undefined.
    if (!(Value == Value)) return 0;
    if (Value >= 2147483647.0) return INT32_MAX;
    if (Value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(std::trunc(Value));
}

}  // namespace

// ---- Attributes ----------------------------------------------------------------

TAttribute::TAttribute(TAttrSymb ASym, double AValue, const String& NameStr, String ValueStr, int32_t ACodePage)
    : Which(ASym), Value(TruncToInt32(AValue)), DblValue(AValue), Name(std::move(ValueStr)), CodePage(ACodePage),
      FListedName(ASym != OtherAttribute && NameStr == AttributeNameOfSymbol(ASym)),
      FWhichName(FListedName ? String() : NameStr) {}

TAttribute::TAttribute(const TAttribute& ASource)
    : TObject(), Which(ASource.Which), Value(ASource.Value), DblValue(ASource.DblValue), Name(ASource.Name),
      CodePage(ASource.CodePage), FListedName(ASource.FListedName), FWhichName(ASource.FWhichName) {}

// The noexcept matters: without it std::vector would copy the strings instead of moving them when
// it grows.
TAttribute::TAttribute(TAttribute&& ASource) noexcept
    : TObject(), Which(ASource.Which), Value(ASource.Value), DblValue(ASource.DblValue),
      Name(std::move(ASource.Name)), CodePage(ASource.CodePage), FListedName(ASource.FListedName),
      FWhichName(std::move(ASource.FWhichName)) {}

TAttribute& TAttribute::operator=(TAttribute&& ASource) noexcept {
    Which = ASource.Which;
    Value = ASource.Value;
    DblValue = ASource.DblValue;
    Name = std::move(ASource.Name);
    CodePage = ASource.CodePage;
    FListedName = ASource.FListedName;
    FWhichName = std::move(ASource.FWhichName);
    return *this;
}

TAttributeList::TAttributeList(const TAttributeList* ASource) {
    if (!ASource) return;
    // Copies only the pointer; the two lists part when Items is next called on either of them.
    FItems = ASource->FItems;
    SaveID = ASource->SaveID;
}

std::unique_ptr<TAttributeList> TAttributeList::Clone() const { return std::make_unique<TAttributeList>(this); }

void TAttributeList::Clear() {
    // A list no copy shares keeps its storage for the attributes to come.
    if (FItems.use_count() == 1)
        FItems->clear();
    else
        FItems.reset();
    // The cached id goes with the attributes, or TheID would go on answering the old one.
    SaveID.clear();
}

// Add and Delete reach the attributes through here. A list without storage gets some, a shared one
// is copied so that the other holders keep theirs, and a sole owner works in place. After a copy,
// pointers taken earlier still point into the old storage, not this list's.
TAttributeList::TItems& TAttributeList::Items() {
    if (!FItems) {
        FItems = std::allocate_shared<TItems>(TStoreAllocator<TItems>());
        FItems->reserve(FirstCapacity);
    } else if (FItems.use_count() > 1) {
        FItems = std::allocate_shared<TItems>(TStoreAllocator<TItems>(), *FItems);
    }
    return *FItems;
}

bool TAttributeList::Find(TAttrSymb Sy, TAttribute*& T) const {
    if (!FItems) return false;
    for (auto& A : *FItems)
        if (A.Which == Sy) {
            T = &A;
            return true;
        }
    return false;
}

String TAttributeList::TextOf(TAttrSymb Sy) const {
    TAttribute* A;
    return Find(Sy, A) ? A->Name : String();
}

const String& TAttributeList::TheID() const {
    // An empty SaveID also means "not looked up yet", so a list without an id is searched at each
    // call and an id added later is still found.
    if (SaveID.empty()) {
        TAttribute* T = nullptr;
        if (Find(IDSy, T)) SaveID = LowerCase(T->Name);
    }
    return SaveID;
}

String TAttributeList::TheClass() const {
    TAttribute* T = nullptr;
    if (!Find(ClassSy, T)) return String();
    String S = LowerCase(Trim(T->Name));
    // A single name is returned without a dot and needs no sorting.
    if (S.find(L' ') == String::npos) return S;
    String R;
    // Each pass moves the first name to R behind a dot and trims the rest, so a run of spaces
    // yields no empty name: "b  a" becomes ".b.a". The leading dot is dropped after sorting.
    for (size_t P; (P = S.find(L' ')) != String::npos;) {
        R += L'.' + S.substr(0, P);
        S = Trim(S.substr(P + 1));
    }
    R += L'.' + S;
    return SortSelectorParts(R).substr(1);
}

const String& TAttributeList::TheTitle() const {
    // Static, so that the reference returned for a missing title outlives the call.
    static const String None;
    TAttribute* T = nullptr;
    return Find(TitleSy, T) ? T->Name : None;
}

std::unique_ptr<TStringList> TAttributeList::CreateStringList() const {
    auto List = std::make_unique<TStringList>();
    if (FItems)
        for (const auto& A : *FItems) List->Add(String(A.WhichName()) + L'=' + A.Name);
    return List;
}

String TAttributeList::Lines() const {
    String Text;
    if (FItems) {
        size_t Size = 0;
        // The 3 stands for "=", CR and LF, so the text is built with a single reservation.
        for (const auto& A : *FItems) Size += A.WhichName().size() + A.Name.size() + 3;
        Text.reserve(Size);
        for (const auto& A : *FItems) Text.append(A.WhichName()).append(1, L'=').append(A.Name).append(L"\r\n");
    }
    return Text;
}

// ---- Identifiers -------------------------------------------------------------

TIDObject::TIDObject(const String& AHtmlID) : FHtmlId(Trim(AHtmlID)) {}

TIDObjectList::TIDObjectList() { SetSorted(true); }

// Owned objects must be freed here: by the time the base destructor runs, this class's Clear can
// no longer be reached.
TIDObjectList::~TIDObjectList() { TIDObjectList::Clear(); }

void TIDObjectList::FreeOwned(int32_t Index) {
    try {
        // An entry holding nullptr or an object of another class gives nullptr here and is left
        // alone.
        auto* Object = dynamic_cast<TIDObject*>(Objects(Index));
        if (Object && Object->OwnedByIDList()) delete Object;
    } catch (...) {
        // the entry goes all the same
    }
}

int32_t TIDObjectList::AddObject(const String& S, TObject* AObject) {
    int32_t Index = 0;
    // The old entry goes first, together with its object if the table owns it, so the id ends up
    // with the new object alone.
    if (Find(S, Index)) {
        FreeOwned(Index);
        Delete(Index);
    }
    return TStringList::AddObject(S, AObject);
}

void TIDObjectList::Clear() {
    // Runs before the base Clear, which drops the entries that lead to the objects.
    for (int32_t I = 0; I < Count(); ++I) FreeOwned(I);
    TStringList::Clear();
}

TIDObject* TIDObjectList::GetIDObject(int32_t Index) const { return dynamic_cast<TIDObject*>(Objects(Index)); }

// ---- Link targets ------------------------------------------------------------

int32_t LinkIDCounter = 10;

void TUrlTarget::Assign(const String& AnUrl, const String& ATarget, const TAttributeList& L, int32_t AStart) {
    URL = AnUrl;
    Target = ATarget;
    // The counter starts at 10, so a numbered link differs from a cleared target, whose ID is 0.
    // TabIndex and utText.Last are not set here and keep their values.
    ID = LinkIDCounter++;
    utText.Start = AStart;
    Attr = L.Lines();
}

void TUrlTarget::Assign(const TUrlTarget& UT) {
    URL = UT.URL;
    Target = UT.Target;
    ID = UT.ID;
    TabIndex = UT.TabIndex;
    Attr = UT.Attr;
    utText = UT.utText;
}

void TUrlTarget::Clear() {
    URL.clear();
    Target.clear();
    Attr.clear();
    ID = 0;
    TabIndex = 0;
    utText = {-1, -1};
}

bool TUrlTarget::IsClear() const {
    return URL.empty() && Target.empty() && Attr.empty() && ID == 0 && TabIndex == 0 && utText.Start == -1 &&
           utText.Last == -1;
}

void TUrlTarget::SetLast(const TFontObjBaseList& List, int32_t ALast) {
    utText.Last = ALast;
    // Walks back from the end and stops at the first run of another link: with run IDs 11, 12, 12
    // and this ID 12, the last two change. The test reads through UrlTarget, which makes no record
    // for a run that has none.
    for (int32_t I = List.Count() - 1; I >= 0 && List[I]->UrlTarget().ID == ID; --I)
        List[I]->UrlTargetToChange().utText.Last = ALast;
}

const TUrlTarget& TFontObjBase::UrlTarget() const {
    static const TUrlTarget NoLink;
    return FUrlTarget ? *FUrlTarget : NoLink;
}

TUrlTarget& TFontObjBase::UrlTargetToChange() {
    if (!FUrlTarget) FUrlTarget = std::make_unique<TUrlTarget>();
    return *FUrlTarget;
}

void TFontObjBase::SetUrlTarget(const TUrlTarget& Source) {
    if (Source.IsClear())
        FUrlTarget.reset();
    else
        UrlTargetToChange().Assign(Source);
}

// ---- Selection collectors ------------------------------------------------------

namespace {

bool IsPlaceholder(Char C) { return C == 2 || C == 4; }

// A BR in a section's text: both collectors copy it as CR LF, so that the
// count sizes the buffer exactly.
constexpr Char LineBreak = 8;

}  // namespace

void TSelTextCount::AddText(const Char* P, int32_t Size) {
    // The characters "a", 8, 2, "b" count as 1 + 2 + 0 + 1 = 4.
    for (int32_t K = 0; K < Size; ++K)
        if (P[K] == LineBreak)
            Leng += 2;
        else if (!IsPlaceholder(P[K]))
            ++Leng;
}

// The count leaves out the terminator, so a buffer for the whole selection needs one character
// more than this.
int32_t TSelTextCount::Terminate() { return Leng; }

TSelTextBuf::TSelTextBuf(Char* ABuffer, int32_t Size) {
    Buffer = ABuffer;
    BufferLeng = Size;
}

void TSelTextBuf::AddText(const Char* P, int32_t Size) {
    auto Put = [this](Char C) {
        // The last place is kept for the terminator. The test is repeated for each character
        // because a line break writes two: with one place left, CR is stored and LF dropped.
        if (Leng < BufferLeng - 1) Buffer[Leng++] = C;
    };
    for (int32_t K = 0; K < Size && Leng < BufferLeng - 1; ++K)
        if (P[K] == LineBreak) {
            Put(L'\r');
            Put(L'\n');
        } else if (!IsPlaceholder(P[K])) {
            Put(P[K]);
        }
}

int32_t TSelTextBuf::Terminate() {
    Buffer[Leng] = 0;
    return Leng + 1;
}

// ---- Character buffers ---------------------------------------------------------

void TCharCollection::SetCapacity(int32_t Value) {
    if (Value == Capacity()) return;
    FChars.resize(Value);
    // One element longer than FChars, because the position of character k, counted from 1, lies in
    // element k and element 0 is unused.
    FIndices.resize(Value + 1);
}

void TCharCollection::Add(const char16_t* Chars, const int32_t* Indices, int32_t Count) {
    // Grows even when the text would just fit: at 290 of 300, adding 10 gives a capacity of 350.
    if (FCurrentIndex + Count >= Capacity()) SetCapacity(FCurrentIndex + Count + 50);
    std::copy(Chars, Chars + Count, FChars.begin() + FCurrentIndex);
    std::copy(Indices, Indices + Count, FIndices.begin() + FCurrentIndex + 1);
    FCurrentIndex += Count;
}

void TCharCollection::Add(const String& S, int32_t Index) {
    if (S.empty()) return;
    const auto Length = static_cast<int32_t>(S.size());
    if (FCurrentIndex + Length >= Capacity()) SetCapacity(FCurrentIndex + Length + 50);
    // Replaces as many characters as it inserts, so the length of FChars, which is the capacity,
    // stays the same.
    FChars.replace(FCurrentIndex, Length, S);
    std::fill(FIndices.begin() + FCurrentIndex + 1, FIndices.begin() + FCurrentIndex + 1 + Length, Index);
    FCurrentIndex += Length;
}

void TTokenObj::SetCapacity(int32_t Value) {
    if (Value == Capacity()) return;
    C.resize(Value + 1);
    I.resize(Value + 1);
    // Shrinking cuts off the characters that no longer fit. St is cut only while it is current;
    // otherwise S rebuilds it from the shortened token.
    if (FCount > Value) {
        FCount = Value;
        if (StringOK) St.resize(Value);
    }
}

void TTokenObj::AddUnicodeChar(Char Ch, int32_t Ind) {
    if (FCount >= Capacity()) SetCapacity(Capacity() + 50);
    // Raised before the store because the characters start at element 1.
    ++FCount;
    C[FCount] = Ch;
    I[FCount] = Ind;
    StringOK = false;
}

void TTokenObj::AddString(const TCharCollection& S) {
    const int32_t Size = S.Size();
    if (FCount + Size >= Capacity()) SetCapacity(FCount + Size + 50);
    // The source keeps characters from element 0 but positions from element 1; here both start at
    // 1, hence the different offsets.
    std::copy(S.FChars.begin(), S.FChars.begin() + Size, C.begin() + FCount + 1);
    std::copy(S.FIndices.begin() + 1, S.FIndices.begin() + 1 + Size, I.begin() + FCount + 1);
    FCount += Size;
    StringOK = false;
}

void TTokenObj::Clear() {
    FCount = 0;
    St.clear();
    StringOK = true;
}

const String& TTokenObj::S() {
    if (!StringOK) {
        St.assign(C.begin() + 1, C.begin() + 1 + FCount);
        StringOK = true;
    }
    return St;
}
