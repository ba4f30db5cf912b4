/*
 * Runs one text through the CSS value parsers as a whole, then through the URL functions in two
 * parts. Where a result has a property that must hold for any text, it is compared; the other
 * calls drop their results and are there to show a crash.
 */
#include "TextParsersFuzz.h"

#include "html/input/StyleTypes.h"
#include "html/input/StyleUn.h"
#include "html/input/URLSubs.h"

namespace {

String StyleProperties(const String& Text) {
    for (const bool NeedPound : {false, true}) {
        // Both start at 0, so a refused text that leaves them untouched still compares equal.
        TColor First = 0, Again = 0;
        const bool Parsed = ParseColorValue(Text, NeedPound, First);
        if (ParseColorValue(Text, NeedPound, Again) != Parsed || Again != First)
            return L"a colour parsed twice gave two answers";
    }
    LengthToPixels(Text, true, 1000, 16, 8, -1, 96);
    VariantLengthToPixels(Variant(Text), false, 1000, 16, 8, -1, 96);
    ConvertLengthValue(Text, true, 1000, 16, -1, 96);
    FontSizeToPoints(Text, 12, -1, true);
    ThtMediaFeature Feature;
    ThtMediaOperator Oper;
    ParseMediaFeature(Text, Feature, Oper);
    return String();
}

String UrlProperties(const String& A, const String& B) {
    if (PercentDecode(A).size() > A.size()) return L"decoding lengthened the text";
    if (UrlDirectoryOf(A).back() != L'/') return L"a directory without a closing slash";
    if (UrlFileExtension(A).size() > 5) return L"an extension of more than five characters";
    if (A.find(L'/') != String::npos && UrlToDosPath(A).find(L'/') != String::npos) return L"a DOS path with a slash";
    String Scheme, Rest;
    SplitUrlScheme(A, Scheme, Rest);
    if (!Scheme.empty() && Scheme + L":" + Rest != A) return L"a scheme split lost text";
    // Works on a copy, because TakeUrlQuery changes its argument and A is needed for the
    // comparison.
    String Url = A;
    const String Query = TakeUrlQuery(Url);
    if (Url + Query != A) return L"a query split lost text";
    ResolveRelativeUrl(A, B);
    UrlToDosPathUnderRoot(A, B);
    JoinDosPath(A, B);
    UrlSchemeOf(A);
    HasUrlScheme(A);
    IsRootedDosPath(A);
    DosPathToUrlPath(A);
    String Ext;
    ResUrlToResourceName(A, Ext);
    return String();
}

}  // namespace

String FuzzTextParsers(const uint8_t* Data, size_t Size) {
    const String Text(Data, Data + Size);
    const size_t Break = Text.find(L'\n');
    // Without a line break A is the whole text and B is empty; "a\nb\nc" gives "a" and "b\nc".
    const String A = Text.substr(0, Break);
    const String B = Break == String::npos ? String() : Text.substr(Break + 1);
    if (String Failed = StyleProperties(Text); !Failed.empty()) return Failed;
    return UrlProperties(A, B);
}
