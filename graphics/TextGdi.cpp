// The system's fonts through GDI: a font's file bytes for the reader, and the
// faces of a family for the font manager.
#include "Text.h"

namespace {

// GetFontData reads whatever font is selected into the device context, hence the memory context.
// The first call, without a buffer, asks for the size of the data; the second must deliver exactly
// that many bytes to count as read.
bool GetFontFileData(HFONT Hdl, TMemoryStream* Stream) {
    if (!Stream || !Hdl) return false;
    HDC Dc = CreateCompatibleDC(nullptr);
    if (!Dc) return false;
    bool Read = false;
    if (SelectObject(Dc, Hdl)) {
        const DWORD Size = GetFontData(Dc, 0, 0, nullptr, 0);
        if (Size != GDI_ERROR && Size > 0) {
            Stream->SetSize(Size);
            Read = GetFontData(Dc, 0, 0, Stream->Memory(), Size) == Size;
        }
    }
    // Must happen before Load deletes the font, since a font still selected into a context can't
    // be deleted.
    DeleteDC(Dc);
    return Read;
}

using TArrayOfEnumLogFontEx = std::vector<ENUMLOGFONTEXW>;

// Data carries the address of the caller's list. GDI passes the extended structure behind the
// LOGFONTW pointer, which makes the cast valid. Returning 1 continues the enumeration, also after
// a skipped font.
int CALLBACK FontEnumCallback(const LOGFONTW* LogFont, const TEXTMETRICW*, DWORD FontType, LPARAM Data) {
    if (FontType & TRUETYPE_FONTTYPE)
        reinterpret_cast<TArrayOfEnumLogFontEx*>(Data)->push_back(*reinterpret_cast<const ENUMLOGFONTEXW*>(LogFont));
    return 1;
}

TArrayOfEnumLogFontEx EnumTrueTypeFonts(const String& Name, BYTE CharSet) {
    TArrayOfEnumLogFontEx Result;
    if (Name.empty()) return Result;
    LOGFONTW LogFont{};
    LogFont.lfCharSet = CharSet;
    // String::copy adds no terminator; stopping one short of the zeroed array leaves one in place.
    Name.copy(LogFont.lfFaceName, LF_FACESIZE - 1);
    HDC Dc = CreateCompatibleDC(nullptr);
    EnumFontFamiliesExW(Dc, &LogFont, FontEnumCallback, reinterpret_cast<LPARAM>(&Result), 0);
    DeleteDC(Dc);
    return Result;
}

// Takes the first entry whose bold and italic state equals Styles exactly. Weight 600 counts as
// bold, 500 does not. LogFont is written only on success.
bool FindEnumFontByStyle(const TArrayOfEnumLogFontEx& List, TMacStyles Styles, LOGFONTW& LogFont) {
    for (const ENUMLOGFONTEXW& Entry : List) {
        TMacStyles Style;
        if (Entry.elfLogFont.lfWeight > 500) Style.Include(msBold);
        if (Entry.elfLogFont.lfItalic) Style.Include(msItalic);
        if (Style == Styles) {
            LogFont = Entry.elfLogFont;
            return true;
        }
    }
    return false;
}

}  // namespace

bool TFontReader::Load(const LOGFONTW& LogFont) {
    HFONT Font = CreateFontIndirectW(&LogFont);
    if (!Font) return false;
    const bool Loaded = LoadUsingFontHdl(Font);
    DeleteObject(Font);
    return Loaded;
}

bool TFontReader::LoadUsingFontHdl(HFONT Hdl) {
    // The file read for the reader is the reader's: it keeps it rather than a copy.
    auto Data = std::make_unique<TMemoryStream>();
    if (!GetFontFileData(Hdl, Data.get())) return false;
    // Read before the call, because the order in which arguments are evaluated is unspecified and
    // Data may be moved from first.
    const auto* Bytes = static_cast<const Byte*>(Data->Memory());
    const auto Size = uint64_t(Data->Size());
    return LoadData(std::move(Data), Bytes, Size);
}

// The regular face is required; the other three are optional and their slots stay null if not
// found. ValidateAndAdd also refuses a face that is already loaded, deleting the new reader and
// clearing its slot. The manager owns the readers, and the caller only borrows them.
bool TFontManager::LoadFontReaderFamily(const String& FontFamily, TFontReaderFamily& FontReaderFamily) {
    FontReaderFamily = TFontReaderFamily();
    if (FontFamily.empty() || FontFamily.size() > 32) return false;
    const TArrayOfEnumLogFontEx List = EnumTrueTypeFonts(FontFamily, ANSI_CHARSET);
    LOGFONTW LogFont;
    // Makes room for four faces before any is loaded, so that none of this family is evicted by
    // its own loading. With fMaxFonts 20, eviction stops at 16.
    if (!FindEnumFontByStyle(List, {}, LogFont)) return false;
    while (int32_t(fFontList.size()) > fMaxFonts - 4 && !fFontList.empty()) EvictOldest();
    const auto LoadFace = [this](const LOGFONTW& Face, TFontReader*& Slot) {
        Slot = new TFontReader();
        Slot->Load(Face);
        return ValidateAndAdd(Slot);
    };
    if (!LoadFace(LogFont, FontReaderFamily.regularFR)) return false;
    const std::pair<TMacStyles, TFontReader**> Others[] = {{{msBold}, &FontReaderFamily.boldFR},
                                                            {{msItalic}, &FontReaderFamily.italicFR},
                                                            {{msBold, msItalic}, &FontReaderFamily.boldItalicFR}};
    for (const auto& [Styles, Slot] : Others)
        if (FindEnumFontByStyle(List, Styles, LogFont)) LoadFace(LogFont, *Slot);
    return true;
}

bool TFontManager::LoadFontReaderFamily(const String& FontFamily) {
    // Dropping these pointers loses nothing, as the manager keeps the readers.
    TFontReaderFamily Discarded;
    return LoadFontReaderFamily(FontFamily, Discarded);
}
