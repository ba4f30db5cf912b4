// The OLE data object a tree puts on the clipboard: it offers the formats
// the tree collects, has the tree render each request, answers the two
// same-process reference formats and keeps media others store in it.
#pragma once

#include <utility>

#include "frame/ComObj.h"
#include "vtree/Types.h"

// The block of the two same-process reference formats: the producing
// process and the address of the tree.
struct TVTReference {
    DWORD Process;
    DWORD Reserved;
    void* Tree;
};
static_assert(sizeof(TVTReference) == 16);

class TVTDataObject : public TInterfacedObject<IDataObject, IID_IDataObject> {
public:
    TVTDataObject(TCustomControl* AOwner, bool ForClipboard);
    TVTDataObject(TPersistent* AHeader, TCustomControl* AOwner);
    ~TVTDataObject() override;

    // The tree goes: from now on the object renders nothing of it.
    void ForgetOwner();

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* FormatEtcIn, STGMEDIUM* Medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* FormatEtc) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return DATA_S_SAMEFORMATETC; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* FormatEtc, STGMEDIUM* Medium, BOOL DoRelease) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD Direction, IEnumFORMATETC** EnumFormatEtc) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* FormatEtc, DWORD advf, IAdviseSink* advSink,
                                      DWORD* dwConnection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD dwConnection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** EnumAdvise) override;

private:
    // The medium stored for Format, nil when none.
    STGMEDIUM* StoredMediumFor(CLIPFORMAT Format);
    // Fills Out with In's data; with CopyIn a global block is copied, else
    // the receiver releases this object instead of the block.
    HRESULT ShareMedium(const STGMEDIUM& In, STGMEDIUM& Out, bool CopyIn);
    HRESULT RenderReference(STGMEDIUM& Medium);

    TCustomControl* FOwner;
    TPersistent* FHeader = nullptr;
    bool FForClipboard;
    TFormatEtcArray FFormatEtcArray;
    std::vector<std::pair<CLIPFORMAT, STGMEDIUM>> FInternalStgMediumArray;
    IDataAdviseHolder* FAdviseHolder = nullptr;
};

// Enumerates its own copy of a list of formats.
class TEnumFormatEtc : public TInterfacedObject<IEnumFORMATETC, IID_IEnumFORMATETC> {
public:
    explicit TEnumFormatEtc(const TFormatEtcArray& AFormatEtcArray) : FFormatEtcArray(AFormatEtcArray) {}

    HRESULT STDMETHODCALLTYPE Next(ULONG celt, FORMATETC* elt, ULONG* pceltFetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** Enum) override;

private:
    TFormatEtcArray FFormatEtcArray;
    size_t FCurrentIndex = 0;
};
