// The font manager: adopting readers, least-recently-used eviction, the best
// match for a wanted face and the glyph fallback.
#include <algorithm>

#include "TextCursor.h"

namespace {

// Made on first use, so that other units' start-up may load fonts before
// this unit's start-up has run.
std::unique_ptr<TFontManager> GFontManager;

// Without wanted family names, the face name stands in for them; otherwise one matching name is
// enough.
int32_t FamilyNameScore(const TFontInfo& Wanted, const TFontInfo& Have) {
    if (Wanted.familyNames.empty()) return SameUtf8(Wanted.faceName, Have.fullFaceName) ? 0 : 2;
    for (const UTF8String& Name : Wanted.familyNames)
        if (SameUtf8(Name, Have.fullFaceName)) return 0;
    return 2;
}

}  // namespace

TFontManager* GlobalFontManager() {
    if (!GFontManager) GFontManager = std::make_unique<TFontManager>();
    return GFontManager.get();
}

int32_t MatchScore(const TFontInfo& Wanted, const TFontInfo& Have) {
    const TMacStyles Both = Wanted.macStyles & Have.macStyles;
    const int32_t StyleScore = (Both.Contains(msBold) ? 0 : 256) + (Both.Contains(msItalic) ? 0 : 512);
    // Lower is better. A family one step away costs 8, more than both name mismatches together (4
    // + 2), so names decide only between fonts of equal family distance and style score.
    return StyleScore + 8 * std::abs(int32_t(Wanted.family) - int32_t(Have.family)) +
           (SameUtf8(Wanted.faceName, Have.faceName) ? 0 : 4) + FamilyNameScore(Wanted, Have);
}

TFontManager::TFontManager() = default;

TFontManager::~TFontManager() { Clear(); }

void TFontManager::Clear() {
    std::vector<TFontReader*> Readers;
    // Empties the list and cuts each reader's link first, so that a reader's destructor doesn't
    // change the list being walked.
    Readers.swap(fFontList);
    for (TFontReader* Reader : Readers) {
        Reader->fFontManager = nullptr;
        delete Reader;
    }
}

// Takes ownership in either case: an accepted reader joins the list, a refused one is deleted and
// the caller's pointer set to null so that it can't be used.
bool TFontManager::ValidateAndAdd(TFontReader*& Reader) {
    if (Reader && Reader->IsValidFontFormat() && !ContainsSameFont(Reader)) {
        fFontList.push_back(Reader);
        Reader->fFontManager = this;
        return true;
    }
    delete Reader;
    Reader = nullptr;
    return false;
}

bool TFontManager::ContainsSameFont(const TFontReader* Reader) const {
    const TFontInfo& New = Reader->fFontInfo;
    return std::any_of(fFontList.begin(), fFontList.end(), [&](const TFontReader* Loaded) {
        const TFontInfo& Old = Loaded->fFontInfo;
        return SameUtf8(Old.fullFaceName, New.fullFaceName) && Old.macStyles == New.macStyles;
    });
}

void TFontManager::SortFontListOnLastUse() {
    // Most recently used first.
    std::sort(fFontList.begin(), fFontList.end(),
              [](const TFontReader* A, const TFontReader* B) { return A->fLastUsedTime > B->fLastUsedTime; });
}

void TFontManager::EvictOldest() {
    if (fFontList.empty()) return;
    // Puts the oldest reader last. This also reorders the list that GetBestMatchFont and
    // FindReaderContainingGlyph walk, so their choice among equals can change.
    SortFontListOnLastUse();
    delete fFontList.back();  // its destructor takes it off the list
}

TFontReader* TFontManager::GetBestMatchFont(const TFontInfo& FontInfo) const {
    TFontReader* Best = nullptr;
    int32_t BestScore = 0;
    for (TFontReader* Reader : fFontList) {
        const int32_t Score = MatchScore(FontInfo, Reader->fFontInfo);
        // On equal scores the earlier reader stays. An empty list gives null.
        if (Best && Score >= BestScore) continue;
        Best = Reader;
        BestScore = Score;
        if (Score == 0) break;
    }
    return Best;
}

TFontReader* TFontManager::FindReaderContainingGlyph(uint32_t MissingUnicode, TFontFamily FntFamily,
                                                     uint16_t& GlyphIdx) {
    for (TFontReader* Reader : fFontList) {
        GlyphIdx = Reader->GlyphIndexOf(MissingUnicode);
        const TFontFamily Family = Reader->FontFamily();
        // An unknown family on either side matches; index 0 means the reader lacks the glyph.
        if (GlyphIdx != 0 && (FntFamily == tfUnknown || Family == tfUnknown || Family == FntFamily)) return Reader;
    }
    // A reader of the wrong family may have left its index here.
    GlyphIdx = 0;
    return nullptr;
}

// Reached by callers and by a reader being destroyed. In the second case fDestroying is set and
// only the list entry goes; otherwise the link is cut first, so that the destructor doesn't come
// back here. A reader not on the list is left alone and gives False.
bool TFontManager::Delete(TFontReader* FontReader) {
    const auto Found = std::find(fFontList.begin(), fFontList.end(), FontReader);
    if (Found == fFontList.end()) return false;
    fFontList.erase(Found);
    if (!FontReader->fDestroying) {
        FontReader->fFontManager = nullptr;
        delete FontReader;
    }
    return true;
}

void TFontManager::SetMaxFonts(int32_t Value) {
    // A negative limit counts as 0, which empties the manager.
    Value = std::max(Value, 0);
    if (Value == 0)
        Clear();
    else
        while (int32_t(fFontList.size()) > Value) Delete(fFontList.front());
    fMaxFonts = Value;
}
