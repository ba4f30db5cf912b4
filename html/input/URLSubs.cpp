/*
 * Takes URLs apart, joins them, and converts them to and from DOS paths and resource names, purely
 * as text: no file or network is touched and no state is kept between calls. Relative addresses
 * are resolved by finding the root slash of the base, joining the two texts and then folding the
 * dot segments. The conversions from a URL to a path or resource name decode percent escapes
 * first, so an escaped slash acts as a separator from then on. The scheme functions share one scan
 * that refuses one-letter schemes, which keeps drive letters apart from schemes.
 */
#include "html/input/URLSubs.h"

#include <algorithm>
#include <optional>

namespace {

bool StartsWith(const String& S, const String& Prefix) { return S.compare(0, Prefix.size(), Prefix) == 0; }

bool IsSchemeChar(Char C) {
    return (C >= L'a' && C <= L'z') || (C >= L'A' && C <= L'Z') || (C >= L'0' && C <= L'9') || C == L'+' ||
           C == L'-' || C == L'.';
}

// The index of the ":" that ends a scheme starting at index From; a scheme
// ends no earlier than the third character of S.
std::optional<size_t> FindSchemeEnd(const String& S, size_t From) {
    size_t I = From;
    while (I < S.size() && IsSchemeChar(S[I])) ++I;
    if (I >= 2 && I < S.size() && S[I] == L':') return I;
    return std::nullopt;
}

void Replace(String& S, Char From, Char To) { std::replace(S.begin(), S.end(), From, To); }

// Index of the "/" that ends the host part of Base (npos when Base has none).
size_t RootSlash(const String& Base) {
    if (StartsWith(Base, L"file:///")) {
        const size_t Slash = Base.find(L'/', 8);
        return Slash != String::npos ? Slash : 7;
    }
    if (const size_t Colon = Base.find(L"://"); Colon != String::npos) {
        const size_t Slash = Base.find(L'/', Colon + 3);
        return Slash != String::npos ? Slash : Colon + 2;
    }
    return Base.find(L'/');
}

// Folds "/../" (never above the root slash at index Root) and then "/./".
void FoldDotSegments(String& Url, size_t Root) {
    // The search restarts from the beginning each time, because an erasure can bring a new "/../"
    // together. Every pass that continues shortens Url, so the loop ends.
    for (size_t I = Url.find(L"/../"); I != String::npos; I = Url.find(L"/../")) {
        if (I <= Root) {
            Url.erase(I + 1, 3);
            continue;
        }
        const size_t Previous = I == 0 ? String::npos : Url.rfind(L'/', I - 1);
        const size_t SegmentStart = Previous == String::npos ? 0 : Previous + 1;
        if (SegmentStart < 1) break;
        Url.erase(SegmentStart, I + 4 - SegmentStart);
    }
    for (size_t I = Url.find(L"/./"); I != String::npos; I = Url.find(L"/./")) Url.erase(I + 1, 2);
}

int32_t HexDigit(Char C) {
    if (C >= L'0' && C <= L'9') return C - L'0';
    if (C >= L'a' && C <= L'f') return C - L'a' + 10;
    if (C >= L'A' && C <= L'F') return C - L'A' + 10;
    return -1;
}

// The byte of the escape "%XY" at index I.
std::optional<uint32_t> EscapedByte(const String& S, size_t I) {
    // Both digits must lie within S; this test comes first so that the reads below stay in range.
    if (I + 2 >= S.size() || S[I] != L'%') return std::nullopt;
    const int32_t High = HexDigit(S[I + 1]), Low = HexDigit(S[I + 2]);
    if (High < 0 || Low < 0) return std::nullopt;
    return static_cast<uint32_t>(High * 16 + Low);
}

// One character from the escapes at index Start. Next: where the escapes
// it used end, or, on failure, where decoding stopped.
std::optional<Char> DecodeEscapes(const String& S, size_t Start, size_t& Next) {
    const std::optional<uint32_t> Lead = EscapedByte(S, Start);
    if (!Lead) {
        // Steps over the single character only, so a stray "%" stays as text and decoding resumes
        // right behind it.
        Next = Start + 1;
        return std::nullopt;
    }
    Next = Start + 3;
    if (*Lead < 0x80) return static_cast<Char>(*Lead);
    // Two-byte leads take one continuation, three-byte leads two; a
    // four-byte lead takes three and stands for a code point no 16-bit
    // character holds.
    const int32_t Continuations = *Lead >= 0xF0 && *Lead <= 0xF7 ? 3 : (*Lead & 0x20) ? 2 : 1;
    uint32_t Value = *Lead & 0x3F;
    for (int32_t I = 0; I < Continuations; ++I) {
        const std::optional<uint32_t> Continuation = EscapedByte(S, Next);
        // Next stays at the escape that did not fit, so it gets its own chance: in "%C3%41" the
        // first escape is left as text and the second still becomes "A".
        if (!Continuation || (*Continuation & 0xC0) != 0x80) return std::nullopt;
        Value = Value << 6 | (*Continuation & 0x3F);
        Next += 3;
    }
    // The mask also removes the marker bit that a three-byte lead leaves in Value: E2 82 AC adds
    // up to 0x220AC and gives 0x20AC.
    return Continuations == 3 ? static_cast<Char>(0xFFFF) : static_cast<Char>(Value & 0xFFFF);
}

}  // namespace

String UrlDirectoryOf(const String& URL) {
    const String S = Trim(URL);
    const size_t Question = S.find(L'?');
    // 1-based positions, as the scan reaches down to the first "//".
    const size_t Q = Question == String::npos ? S.size() : Question + 1;
    const size_t DoubleSlash = S.find(L"//");
    // A "//" that occurs only after the "?" belongs to the query and does not limit the scan.
    const size_t P = DoubleSlash == String::npos || DoubleSlash + 1 > Q ? 1 : DoubleSlash + 1;
    for (size_t I = Q; I >= P && I >= 1; --I)
        if (S[I - 1] == L'/') return S.substr(0, I);
    return S + L"/";
}

String JoinDosPath(const String& Dir, const String& Name) {
    const bool DirSlash = !Dir.empty() && Dir.back() == L'\\';
    const bool NameSlash = !Name.empty() && Name.front() == L'\\';
    // Exactly one backslash ends up at the joint: "C:\a\" and "\b" give "C:\a\b", as do "C:\a" and
    // "b".
    if (DirSlash && NameSlash) return Dir.substr(0, Dir.size() - 1) + Name;
    if (DirSlash || NameSlash) return Dir + Name;
    return Dir + L"\\" + Name;
}

// Base is taken as a directory: a last part without a slash gets one and is kept, so a file name
// must be cut off beforehand, as UrlDirectoryOf does.
String ResolveRelativeUrl(const String& Base, const String& Relative) {
    String Dir = Trim(Base);
    const String Scheme = UrlSchemeOf(Dir);
    size_t Root = RootSlash(Dir);
    // A base without any slash becomes its own root: "docs" turns into "docs/" with Root 4.
    if (Root == String::npos) {
        Dir += L"/";
        Root = Dir.size() - 1;
    } else if (Dir.empty() || Dir.back() != L'/') {
        Dir += L"/";
    }
    const String Rel = Trim(Relative);
    // The "//" test must precede the "/" test, which would match it too. Such an address names its
    // own host and takes only the scheme from Base, with http in place of file.
    String Result;
    if (StartsWith(Rel, L"//"))
        Result = (Scheme == L"file" ? String(L"http") : Scheme) + L":" + Rel;
    else if (StartsWith(Rel, L"/"))
        Result = Dir.substr(0, Root + 1) + Rel.substr(1);
    else
        Result = Dir + Rel;
    FoldDotSegments(Result, Root);
    return Result;
}

bool HasUrlScheme(const String& S) { return FindSchemeEnd(S, 0).has_value(); }

// A path with a single leading backslash does not count, as it lacks a drive: "C:\a" and "\\srv\a"
// pass, "\a" does not.
bool IsRootedDosPath(const String& S) { return S.size() >= 2 && (S[1] == L':' || StartsWith(S, L"\\\\")); }

String UrlSchemeOf(const String& URL) {
    const String S = URL.substr(0, URL.find(L'?'));
    if (const size_t Separator = S.find(L"://"); Separator != String::npos) return LowerCase(S.substr(0, Separator));
    if (StartsWith(S, L"/")) return L"http";
    if (const auto Colon = FindSchemeEnd(S, 0)) return LowerCase(S.substr(0, *Colon));
    return String();
}

String UrlFileExtension(const String& URL) {
    // E: the 1-based position of the file part's last character.
    size_t E = std::min(URL.find(L'?'), URL.size());
    if (const size_t Hash = URL.find(L'#'); Hash != String::npos && Hash < E) E = Hash;
    // Looks back over six characters, enough for a dot and five letters: "a.xhtml" gives "xhtml",
    // while a longer extension gives an empty string.
    const size_t Lowest = E > 5 ? E - 5 : 1;
    for (size_t I = E; I >= Lowest && I >= 1; --I)
        if (URL[I - 1] == L'.') return URL.substr(I, E - I);
    return String();
}

void SplitUrlScheme(const String& URL, String& Scheme, String& Rest) {
    if (const auto Colon = FindSchemeEnd(URL, 0)) {
        // The case is kept, unlike in UrlSchemeOf. Scheme must not be the same string as URL,
        // which is read again for Rest.
        Scheme = URL.substr(0, *Colon);
        Rest = URL.substr(*Colon + 1);
    } else {
        Scheme.clear();
        Rest = URL;
    }
}

void SplitUrlFragment(const String& URL, String& Base, String& Fragment) {
    const size_t Hash = URL.find(L'#');
    // Base is written before Fragment is read from URL, so the two must be different strings.
    // "a.htm#top" gives "a.htm" and "#top", with the sign kept.
    Base = URL.substr(0, Hash);
    Fragment = Hash == String::npos ? String() : URL.substr(Hash);
}

String TakeUrlQuery(String& URL) {
    const size_t Question = URL.find(L'?');
    if (Question == String::npos) return String();
    // The query keeps its "?", so appending it to the shortened URL restores the original text.
    String Query = URL.substr(Question);
    URL.erase(Question);
    return Query;
}

String DosPathToUrlPath(const String& Path) {
    String Result = Path;
    const size_t Separator = Result.find(L"://");
    Replace(Result, L':', L'|');
    Replace(Result, L'\\', L'/');
    if (Separator != String::npos) Result[Separator] = L':';
    return Result;
}

String PercentDecode(const String& S) {
    String Result = S;
    size_t I = Result.find(L'%');
    while (I != String::npos && I + 2 < Result.size()) {
        if (Result[I] != L'%') {
            ++I;
            continue;
        }
        size_t Next;
        if (const std::optional<Char> Ch = DecodeEscapes(Result, I, Next)) {
            Result.replace(I, Next - I, 1, *Ch);
            // Moving past the decoded character keeps it from being decoded twice: "%2541" becomes
            // "%41", not "A".
            ++I;
        } else {
            I = Next;
        }
    }
    return Result;
}

String UrlToDosPath(const String& URL) {
    String S = PercentDecode(URL);
    // Text without a slash is returned once decoded, with any "|" in it unchanged.
    if (S.find(L'/') == String::npos) return S;
    if (const size_t P = LowerCase(S).find(L"file:/"); P != String::npos) {
        const auto SlashAt = [&](size_t I) { return I < S.size() && S[I] == L'/'; };
        S.erase(P, SlashAt(P + 6) ? (SlashAt(P + 7) ? 8 : 7) : 6);
    }
    Replace(S, L'|', L':');
    Replace(S, L'/', L'\\');
    return S;
}

String UrlToDosPathUnderRoot(const String& URL, const String& Root) {
    const String D = Trim(UrlToDosPath(URL));
    // Only a path with a single leading backslash goes under Root: with "C:\www", "/a.htm" becomes
    // "C:\www\a.htm". Drive, network and relative paths stay as they are. Root should not end in a
    // backslash, or it would be doubled.
    if (!D.empty() && !Root.empty() && !StartsWith(D, L"\\\\") && !(D.size() >= 2 && D[1] == L':') && D[0] == L'\\')
        return Root + D;
    return D;
}

String ResUrlToResourceName(const String& URL, String& Ext) {
    String S = PercentDecode(URL);
    size_t Skip = LowerCase(S.substr(0, 4)) == L"res:" ? 4 : 0;
    while (Skip < S.size() && S[Skip] == L'/') ++Skip;
    S.erase(0, Skip);
    const size_t Dot = S.rfind(L'.');
    Ext = Dot == String::npos ? String() : S.substr(Dot + 1);
    if (Dot != String::npos) S.erase(Dot);
    return S;
}
