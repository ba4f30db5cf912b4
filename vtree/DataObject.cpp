/*
 * Serves a tree's data to OLE, using the formats the tree lists at construction. GetData answers
 * the two reference formats first, then checks the request with QueryGetData, and prefers a medium
 * stored through SetData to rendering by the tree. The object enters itself in the tree's
 * FDataObjects and leaves it in the destructor; after ForgetOwner it can still serve stored media
 * but renders nothing. ShareMedium settles who owns a medium in both directions, into the object
 * and out to a receiver.
 */
#include "vtree/DataObject.h"

#include <cstring>

#include "vtree/BaseTree.h"
#include "vtree/ClipBoard.h"

namespace {

bool FormatEtcMatches(const FORMATETC& A, const FORMATETC& B) {
    // tymed is a set of bits and needs only one in common: an offer of TYMED_HGLOBAL |
    // TYMED_ISTREAM (1 | 4) matches a request for 4. The other fields must be equal.
    return A.cfFormat == B.cfFormat && A.ptd == B.ptd && A.dwAspect == B.dwAspect && A.lindex == B.lindex &&
           (A.tymed & B.tymed) != 0;
}

int32_t IndexOfFormatEtc(const FORMATETC& Format, const TFormatEtcArray& Formats) {
    for (size_t I = 0; I < Formats.size(); ++I)
        if (FormatEtcMatches(Format, Formats[I])) return static_cast<int32_t>(I);
    return -1;
}

// A fixed block with the content of Source; nil when there is no memory.
HGLOBAL CopyGlobalBlock(HGLOBAL Source) {
    const SIZE_T Size = GlobalSize(Source);
    // The handle of a fixed block is its address, so the copy below writes to it directly, while
    // the source may be movable and has to be locked.
    HGLOBAL Copy = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, Size);
    if (!Copy) return nullptr;
    std::memcpy(Copy, GlobalLock(Source), Size);
    GlobalUnlock(Source);
    return Copy;
}

// The identity of a COM object, to compare two references to it.
IUnknown* IdentityUnknown(IUnknown* Object) {
    IUnknown* Identity = nullptr;
    if (!Object || FAILED(Object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&Identity)))) return nullptr;
    // COM gives one object the same IUnknown pointer on each query, so the pointer can be compared
    // after its release. It holds no reference and must not be called through.
    Identity->Release();
    return Identity;
}

}  // namespace

// ---- TVTDataObject ------------------------------------------------------------------

TVTDataObject::TVTDataObject(TCustomControl* AOwner, bool ForClipboard) : FOwner(AOwner), FForClipboard(ForClipboard) {
    auto* Tree = dynamic_cast<TBaseVirtualTree*>(FOwner);
    // An owner that is not a tree leaves the format list empty; its reference format is still
    // answered.
    if (!Tree) return;
    Tree->CollectClipboardFormats(FFormatEtcArray);
    Tree->FDataObjects.push_back(this);
}

TVTDataObject::TVTDataObject(TPersistent* AHeader, TCustomControl* AOwner) : TVTDataObject(AOwner, false) {
    FHeader = AHeader;
}

TVTDataObject::~TVTDataObject() {
    auto* Tree = dynamic_cast<TBaseVirtualTree*>(FOwner);
    if (Tree) std::erase(Tree->FDataObjects, this);
    // When a clipboard object dies, the pending cut or copy ends with it. During a flush the
    // object goes too, but the data stays on the clipboard, so the tree's state is left alone.
    if (FForClipboard && Tree && !Tree->TreeStates().Contains(tsClipboardFlushing)) Tree->CancelCutOrCopy();
    for (auto& [Format, Medium] : FInternalStgMediumArray) ReleaseStgMedium(&Medium);
    if (FAdviseHolder) FAdviseHolder->Release();
}

// Clearing both pointers also turns off the two reference formats, which would otherwise hand out
// the address of a dead tree.
void TVTDataObject::ForgetOwner() {
    FOwner = nullptr;
    FHeader = nullptr;
}

// Looks at the format id alone, so there is one medium per id. The pointer is valid only until the
// array next grows.
STGMEDIUM* TVTDataObject::StoredMediumFor(CLIPFORMAT Format) {
    for (auto& [StoredFormat, Medium] : FInternalStgMediumArray)
        if (StoredFormat == Format) return &Medium;
    return nullptr;
}

HRESULT TVTDataObject::RenderReference(STGMEDIUM& Medium) {
    HGLOBAL Block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, sizeof(TVTReference));
    if (!Block) return E_OUTOFMEMORY;
    auto* Reference = static_cast<TVTReference*>(GlobalLock(Block));
    Reference->Process = GetCurrentProcessId();
    // A bare address, of use only inside the process whose id stands beside it.
    Reference->Tree = FOwner;
    GlobalUnlock(Block);
    Medium.tymed = TYMED_HGLOBAL;
    Medium.hGlobal = Block;
    // With no release object, the receiver owns the block and frees it through ReleaseStgMedium.
    Medium.pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT TVTDataObject::GetData(FORMATETC* FormatEtcIn, STGMEDIUM* Medium) {
    if (!FormatEtcIn || !Medium) return E_INVALIDARG;
    try {
        auto* Tree = dynamic_cast<TBaseVirtualTree*>(FOwner);
        const bool HeaderReference = FormatEtcIn->cfFormat == CF_VTHEADERREFERENCE && FHeader;
        // Refused during a flush, since the rendered block would stay on the clipboard longer than
        // the address in it can be relied on.
        const bool TreeReference = FormatEtcIn->cfFormat == CF_VTREFERENCE && FOwner &&
                                   !(Tree && Tree->TreeStates().Contains(tsClipboardFlushing));
        if (HeaderReference || TreeReference) return RenderReference(*Medium);
        HRESULT Result = QueryGetData(FormatEtcIn);
        if (Result != S_OK) return Result;
        const FORMATETC& Offered = FFormatEtcArray[static_cast<size_t>(IndexOfFormatEtc(*FormatEtcIn, FFormatEtcArray))];
        // Needs no tree, so this still works after ForgetOwner.
        if (STGMEDIUM* Stored = StoredMediumFor(Offered.cfFormat)) return ShareMedium(*Stored, *Medium, false);
        if (!Tree) return E_FAIL;
        return Tree->RenderOLEData(*FormatEtcIn, *Medium, FForClipboard);
    } catch (...) {
        *Medium = {};
        // Exceptions must not cross a COM call; the emptied medium leaves the caller nothing to
        // release.
        return E_FAIL;
    }
}

HRESULT TVTDataObject::QueryGetData(FORMATETC* FormatEtc) {
    if (!FormatEtc) return E_INVALIDARG;
    // The result names the test that the last entry with this format id failed. If one entry fails
    // on lindex and a later one on tymed, the answer is DV_E_TYMED; DV_E_CLIPFORMAT remains only
    // when no entry has the id.
    HRESULT Result = DV_E_CLIPFORMAT;
    for (const FORMATETC& Offered : FFormatEtcArray) {
        if (Offered.cfFormat != FormatEtc->cfFormat) continue;
        Result = DV_E_TYMED;
        if ((Offered.tymed & FormatEtc->tymed) == 0) continue;
        Result = DV_E_DVASPECT;
        if (Offered.dwAspect != FormatEtc->dwAspect) continue;
        Result = DV_E_LINDEX;
        if (Offered.lindex == FormatEtc->lindex) return S_OK;
    }
    return Result;
}

HRESULT TVTDataObject::ShareMedium(const STGMEDIUM& In, STGMEDIUM& Out, bool CopyIn) {
    // Copies the handles bit by bit; the cases below then duplicate or reference what both sides
    // cannot simply share.
    Out = In;
    switch (In.tymed) {
    case TYMED_HGLOBAL:
        if (CopyIn) {
            // The caller keeps its medium and may free the block as soon as SetData returns, so
            // the object needs its own.
            Out.hGlobal = CopyGlobalBlock(In.hGlobal);
            if (!Out.hGlobal) return E_OUTOFMEMORY;
        } else {
            Out.pUnkForRelease = static_cast<IDataObject*>(this);
        }
        break;
    case TYMED_FILE: {
        // Includes the terminating zero: "a.txt" gives 6 characters, 12 bytes. The name comes from
        // CoTaskMemAlloc because ReleaseStgMedium frees it with the matching call.
        const size_t Length = wcslen(In.lpszFileName) + 1;
        Out.lpszFileName = static_cast<LPOLESTR>(CoTaskMemAlloc(Length * sizeof(wchar_t)));
        if (!Out.lpszFileName) return E_OUTOFMEMORY;
        std::memcpy(Out.lpszFileName, In.lpszFileName, Length * sizeof(wchar_t));
        break;
    }
    case TYMED_ISTREAM:
    case TYMED_ISTORAGE:
        if (Out.pstm) Out.pstm->AddRef();  // the stream and the storage share the slot
        break;
    case TYMED_GDI:
    case TYMED_MFPICT:
    case TYMED_ENHMF:
        // These handles are lent out but not duplicated, so SetData takes them only when the
        // caller gives up ownership.
        if (CopyIn) return DV_E_TYMED;
        Out.pUnkForRelease = static_cast<IDataObject*>(this);
        break;
    default:
        return DV_E_TYMED;
    }
    // Counts the reference that Out now holds, be it to this object or to the release object
    // copied from In.
    if (Out.pUnkForRelease) Out.pUnkForRelease->AddRef();
    return S_OK;
}

// A format the tree offers itself gets a stored medium like any other.
HRESULT TVTDataObject::SetData(FORMATETC* FormatEtc, STGMEDIUM* Medium, BOOL DoRelease) {
    if (!FormatEtc || !Medium) return E_INVALIDARG;
    const int32_t Index = IndexOfFormatEtc(*FormatEtc, FFormatEtcArray);
    // From here on QueryGetData and the enumerator offer the new format as well.
    if (Index < 0) FFormatEtcArray.push_back(*FormatEtc);
    const CLIPFORMAT Format = Index < 0 ? FormatEtc->cfFormat : FFormatEtcArray[static_cast<size_t>(Index)].cfFormat;
    STGMEDIUM* Target = StoredMediumFor(Format);
    if (Target) {
        ReleaseStgMedium(Target);
        *Target = {};
    } else {
        FInternalStgMediumArray.push_back({Format, STGMEDIUM{}});
        // Taken after push_back, which may move the array's elements.
        Target = &FInternalStgMediumArray.back().second;
    }
    HRESULT Result = S_OK;
    // With DoRelease the medium now belongs to this object and is taken over as it is; otherwise
    // the caller keeps it and ShareMedium makes the object's share.
    if (DoRelease) {
        *Target = *Medium;
    } else {
        Result = ShareMedium(*Medium, *Target, true);
        // A medium this object once handed out names the object itself as release object. Storing
        // that reference would keep its count above zero for good, so the one ShareMedium added is
        // given back.
        if (Target->pUnkForRelease &&
            IdentityUnknown(Target->pUnkForRelease) == IdentityUnknown(static_cast<IDataObject*>(this))) {
            Target->pUnkForRelease->Release();
            Target->pUnkForRelease = nullptr;
        }
    }
    if (FAdviseHolder) FAdviseHolder->SendOnDataChange(this, 0, 0);
    return Result;
}

HRESULT TVTDataObject::EnumFormatEtc(DWORD Direction, IEnumFORMATETC** EnumFormatEtc) {
    if (!EnumFormatEtc) return E_INVALIDARG;
    *EnumFormatEtc = nullptr;
    // Tells OLE to read the formats from the registry instead.
    if (Direction != DATADIR_GET) return OLE_S_USEREG;
    *EnumFormatEtc = new TEnumFormatEtc(FFormatEtcArray);
    (*EnumFormatEtc)->AddRef();
    return S_OK;
}

HRESULT TVTDataObject::DAdvise(FORMATETC* FormatEtc, DWORD advf, IAdviseSink* advSink, DWORD* dwConnection) {
    // The holder is created with the first connection and does the bookkeeping for all later ones.
    if (!FAdviseHolder) {
        const HRESULT Result = CreateDataAdviseHolder(&FAdviseHolder);
        if (FAILED(Result)) return Result;
    }
    return FAdviseHolder->Advise(this, FormatEtc, advf, advSink, dwConnection);
}

HRESULT TVTDataObject::DUnadvise(DWORD dwConnection) {
    return FAdviseHolder ? FAdviseHolder->Unadvise(dwConnection) : E_NOTIMPL;
}

HRESULT TVTDataObject::EnumDAdvise(IEnumSTATDATA** EnumAdvise) {
    if (!EnumAdvise) return E_INVALIDARG;
    *EnumAdvise = nullptr;
    return FAdviseHolder ? FAdviseHolder->EnumAdvise(EnumAdvise) : OLE_E_ADVISENOTSUPPORTED;
}

// ---- TEnumFormatEtc -----------------------------------------------------------------

HRESULT TEnumFormatEtc::Next(ULONG celt, FORMATETC* elt, ULONG* pceltFetched) {
    // Never reads past the end: with 5 formats, position 3 and celt 4, it copies 2, moves to 5 and
    // answers S_FALSE.
    const size_t Count = std::min<size_t>(celt, FFormatEtcArray.size() - FCurrentIndex);
    for (size_t I = 0; I < Count; ++I) elt[I] = FFormatEtcArray[FCurrentIndex + I];
    FCurrentIndex += Count;
    if (pceltFetched) *pceltFetched = static_cast<ULONG>(Count);
    return Count == celt ? S_OK : S_FALSE;
}

HRESULT TEnumFormatEtc::Skip(ULONG celt) {
    // A skip past the end moves nothing: from position 3 of 5, skipping 3 answers S_FALSE and
    // stays at 3.
    if (FCurrentIndex + celt > FFormatEtcArray.size()) return S_FALSE;
    FCurrentIndex += celt;
    return S_OK;
}

HRESULT TEnumFormatEtc::Reset() {
    FCurrentIndex = 0;
    return S_OK;
}

HRESULT TEnumFormatEtc::Clone(IEnumFORMATETC** Enum) {
    if (!Enum) return E_INVALIDARG;
    try {
        auto* Copy = new TEnumFormatEtc(FFormatEtcArray);
        // The clone continues from the current position and then moves independently.
        Copy->FCurrentIndex = FCurrentIndex;
        Copy->AddRef();
        *Enum = Copy;
        return S_OK;
    } catch (...) {
        *Enum = nullptr;
        return E_FAIL;
    }
}
