#include "Clipbrd.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "SysUtils.h"

namespace {

void OpenClipboardOrFail() {
    if (!OpenClipboard(nullptr))
        throw Exception(L"Cannot open clipboard (error " + IntToStr(static_cast<int64_t>(GetLastError())) + L")");
}

}  // namespace

String TClipboard::AsText() {
    OpenClipboardOrFail();
    TFinally Close([] { CloseClipboard(); });
    HANDLE Data = GetClipboardData(CF_UNICODETEXT);
    const auto* Text = Data ? static_cast<const wchar_t*>(GlobalLock(Data)) : nullptr;
    if (!Text) return String();
    // Another program's block may lack its terminator: read no further than its size.
    String Result(Text, wcsnlen(Text, GlobalSize(Data) / sizeof(wchar_t)));
    GlobalUnlock(Data);
    return Result;
}

// The system renders the plain text from the Unicode text on request.
void TClipboard::SetAsText(const String& Value) {
    OpenClipboardOrFail();
    TFinally Close([] { CloseClipboard(); });
    EmptyClipboard();
    const size_t Size = (Value.size() + 1) * sizeof(wchar_t);
    HGLOBAL Block = GlobalAlloc(GMEM_MOVEABLE, Size);
    if (!Block) throw std::bad_alloc();
    memcpy(GlobalLock(Block), Value.c_str(), Size);
    GlobalUnlock(Block);
    if (SetClipboardData(CF_UNICODETEXT, Block)) return;
    GlobalFree(Block);
    throw Exception(L"Cannot put text on the clipboard");
}

TClipboard* Clipboard() {
    static TClipboard Instance;
    return &Instance;
}
