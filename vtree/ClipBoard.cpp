/*
 * Keeps one process-wide list of clipboard formats, sorted by priority, and answers from it which
 * formats a tree can offer and which tree class a described format belongs to. The registration
 * functions turn a name or a system id into an entry and pass it to the list. InitializeTreeUnit
 * starts OLE and fills the global format ids, which are 0 until then.
 */
#include "vtree/ClipBoard.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "vtree/BaseTree.h"

WORD CF_VIRTUALTREE = 0;
WORD CF_VTREFERENCE = 0;
WORD CF_VTHEADERREFERENCE = 0;

namespace {

// Built at the first call, so a registration made during another unit's static initialization
// already finds the list.
std::vector<std::unique_ptr<TClipboardFormatListEntry>>& ClipboardFormatEntries() {
    static std::vector<std::unique_ptr<TClipboardFormatListEntry>> Entries;
    return Entries;
}

// The descriptions of the system's standard formats 1 to 17.
const wchar_t* const StandardFormatDescriptions[] = {
    L"Plain text",   L"Windows bitmap", L"Windows metafile", L"Symbolic link",     L"Data interchange format",
    L"Tiff image",   L"OEM text",       L"DIB image",        L"Palette data",      L"Pen data",
    L"Riff audio data", L"Wav audio data", L"Unicode text",  L"Enhanced metafile image", L"File name(s)",
    L"Locale descriptor", L"DIB image V5"};
// Must equal the number of descriptions above, because it bounds the lookup by id.
constexpr WORD StandardFormatCount = 17;

// Releases OLE at the program's end when the tree unit started it.
struct TOleRelease {
    bool Initialized = false;
    ~TOleRelease() {
        if (Initialized) OleUninitialize();
    }
};

}  // namespace

void TClipboardFormatList::Add(const String& FormatString, TVirtualTreeClass AClass, uint32_t Priority,
                               const FORMATETC& AFormatEtc) {
    auto Entry = std::make_unique<TClipboardFormatListEntry>();
    Entry->Description = FormatString;
    Entry->TreeClass = AClass;
    Entry->Priority = Priority;
    Entry->FormatEtc = AFormatEtc;
    auto& Entries = ClipboardFormatEntries();
    Entries.push_back(std::move(Entry));
    // Stable, so equal priorities keep their order of registration: adding 50, 10, 50 gives 10,
    // the first 50, the second 50.
    std::stable_sort(Entries.begin(), Entries.end(),
                     [](const auto& A, const auto& B) { return A->Priority < B->Priority; });
}

void TClipboardFormatList::Clear() { ClipboardFormatEntries().clear(); }

void TClipboardFormatList::EnumerateFormats(const TBaseVirtualTree* Tree, TFormatEtcArray& Formats,
                                            const TClipboardFormats* AllowedFormats) {
    Formats.clear();
    for (const auto& Entry : ClipboardFormatEntries())
        if (Entry->TreeClass(Tree) && (!AllowedFormats || AllowedFormats->IndexOf(Entry->Description) >= 0))
            Formats.push_back(Entry->FormatEtc);
}

// Searches from the back: among entries with the same description the highest Priority number
// wins, and among equals the latest registration. Fmt keeps its old value when nothing matches.
TVirtualTreeClass TClipboardFormatList::FindFormat(const String& FormatString, WORD& Fmt) {
    const auto& Entries = ClipboardFormatEntries();
    for (auto Entry = Entries.rbegin(); Entry != Entries.rend(); ++Entry)
        if (SameText((*Entry)->Description, FormatString)) {
            Fmt = (*Entry)->FormatEtc.cfFormat;
            return (*Entry)->TreeClass;
        }
    return nullptr;
}

WORD RegisterTreeClipboardFormat(const String& FormatString, TVirtualTreeClass AClass, uint32_t Priority, DWORD tymed,
                                 DVTARGETDEVICE* ptd, DWORD dwAspect, LONG lindex) {
    const auto Id = static_cast<WORD>(RegisterClipboardFormatW(FormatString.c_str()));
    TClipboardFormatList::Add(FormatString, AClass, Priority, {Id, ptd, dwAspect, lindex, tymed});
    return Id;
}

void RegisterStandardTreeFormat(WORD Format, TVirtualTreeClass AClass, uint32_t Priority) {
    if (Format == 0) return;
    String Description;
    if (Format <= StandardFormatCount) {
        // Ids start at 1 and the table at 0: CF_UNICODETEXT is 13 and reads element 12, "Unicode
        // text".
        Description = StandardFormatDescriptions[Format - 1];
    } else {
        wchar_t Name[2049];
        // The call returns the length of the name, or 0 when the id has none, which leaves the
        // description empty.
        Description.assign(Name, static_cast<size_t>(std::max(0, GetClipboardFormatNameW(Format, Name, 2049))));
    }
    TClipboardFormatList::Add(Description, AClass, Priority, {Format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
}

void InitializeTreeUnit() {
    static std::atomic<int> Started{0};
    // fetch_add answers the count before the call, so only the first caller gets past this line.
    if (Started.fetch_add(1) != 0) return;
    static TOleRelease Ole;
    // S_FALSE, meaning OLE was already started on this thread, counts as success too and needs its
    // own OleUninitialize.
    Ole.Initialized = SUCCEEDED(OleInitialize(nullptr));
    CF_VTREFERENCE = static_cast<WORD>(RegisterClipboardFormatW(L"Virtual Tree Reference"));
    CF_VTHEADERREFERENCE = static_cast<WORD>(RegisterClipboardFormatW(L"Virtual Tree Header Reference"));
    // Only this format enters the list. The two reference formats get just an id, so
    // EnumerateFormats does not report them; the data object answers them itself.
    CF_VIRTUALTREE = RegisterTreeClipboardFormat(L"Virtual Tree Data", IsTreeOf<TBaseVirtualTree>, 50);
}
