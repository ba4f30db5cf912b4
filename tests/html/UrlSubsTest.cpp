// The URL and path functions, as one table of inputs and results.
#include <gtest/gtest.h>

#include "html/input/URLSubs.h"

namespace {

// Each function as text in, text out: Booleans as "True" and "False", two
// results joined by "|".
using TUrlFunction = String (*)(const String& A, const String& B);

String Bool(bool B) { return B ? L"True" : L"False"; }

String DirectoryOf(const String& A, const String&) { return UrlDirectoryOf(A); }
// One backslash ends up between the parts whether both sides bring one, neither does, or the
// directory alone does. An empty directory still gets it, so "" and "a" give "\a".
String Join(const String& A, const String& B) { return JoinDosPath(A, B); }
String Resolve(const String& A, const String& B) { return ResolveRelativeUrl(A, B); }
// A scheme needs at least two characters before its colon, which keeps drive letters out: "ab:x"
// has one, while "a:b" and "C:\x" have none.
String HasScheme(const String& A, const String&) { return Bool(HasUrlScheme(A)); }
// A drive with its colon or a leading double backslash counts as rooted; a single leading
// backslash, as in "\dir", does not.
String Rooted(const String& A, const String&) { return Bool(IsRootedDosPath(A)); }
String SchemeOf(const String& A, const String&) { return UrlSchemeOf(A); }
// Query and fragment are cut off before the dot is looked for: "p.htm#sec.1" gives "htm", not "1".
// A long ending is no extension, so "file.longext" gives an empty text while "a.jpeg" gives
// "jpeg".
String Extension(const String& A, const String&) { return UrlFileExtension(A); }
String SplitScheme(const String& A, const String&) {
    String Scheme, Rest;
    SplitUrlScheme(A, Scheme, Rest);
    // An empty scheme shows as a leading bar: "C:\x" becomes "|C:\x", because the drive letter is
    // not split off.
    return Scheme + L"|" + Rest;
}
// The split is at the first "#", which stays with the fragment: "a.htm#b#c" gives "a.htm" and
// "#b#c".
String SplitFragment(const String& A, const String&) {
    String Base, Fragment;
    SplitUrlFragment(A, Base, Fragment);
    return Base + L"|" + Fragment;
}
String TakeQuery(const String& A, const String&) {
    // TakeUrlQuery shortens the text it is given, so it works on a copy of the constant argument.
    String Url = A;
    // The call stands in its own statement because Url must be read after the query has been
    // removed from it. For "a.cgi?x=1?y" Url is then "a.cgi" and Query is "?x=1?y".
    const String Query = TakeUrlQuery(Url);
    return Url + L"|" + Query;
}
String ToUrlPath(const String& A, const String&) { return DosPathToUrlPath(A); }
// Escapes are read as UTF-8 bytes, and those that form no whole character stay as written: in
// "%C3%41" the lead byte C3 lacks its follower, so the result is "%C3A". The four-byte sequence
// "%F0%9F%98%80" becomes a single U+FFFD.
String Decode(const String& A, const String&) { return PercentDecode(A); }
String ToDosPath(const String& A, const String&) { return UrlToDosPath(A); }
String UnderRoot(const String& A, const String& B) { return UrlToDosPathUnderRoot(A, B); }
String ResourceName(const String& A, const String&) {
    String Ext;
    // Ext is filled by this call, so the call has to come before the line that joins the two.
    // "RES:a.b%20c.htm" splits at its last dot into "a.b c" and "htm".
    const String Name = ResUrlToResourceName(A, Ext);
    return Name + L"|" + Ext;
}

TEST(HtmlUrlSubs, FunctionsOverTheirInputs) {
    const struct {
        TUrlFunction Function;
        // Printed when a row fails, since the function pointer itself would not tell which
        // function it was.
        const wchar_t* Name;
        const wchar_t* A;
        const wchar_t* B;
        const wchar_t* Result;
    } Cases[] = {
        {DirectoryOf, L"UrlDirectoryOf", L"ftp://h", L"", L"ftp://"},
        {DirectoryOf, L"UrlDirectoryOf", L" ftp://h/a/b.htm?x=/y ", L"", L"ftp://h/a/"},
        {DirectoryOf, L"UrlDirectoryOf", L"page.htm", L"", L"page.htm/"},
        {DirectoryOf, L"UrlDirectoryOf", L"a/b", L"", L"a/"},
        {DirectoryOf, L"UrlDirectoryOf", L"a?b//c/d", L"", L"a?b//c/d/"},
        {Join, L"JoinDosPath", L"C:\\dir\\", L"\\a.txt", L"C:\\dir\\a.txt"},
        {Join, L"JoinDosPath", L"C:\\dir", L"a.txt", L"C:\\dir\\a.txt"},
        {Join, L"JoinDosPath", L"C:\\dir\\", L"a.txt", L"C:\\dir\\a.txt"},
        {Join, L"JoinDosPath", L"", L"a", L"\\a"},
        {Resolve, L"ResolveRelativeUrl", L"ftp://h/a/b/", L"../c.htm", L"ftp://h/a/c.htm"},
        {Resolve, L"ResolveRelativeUrl", L"ftp://h/a/b/", L"/x/y.htm", L"ftp://h/x/y.htm"},
        {Resolve, L"ResolveRelativeUrl", L"ftp://h/a/", L"../../x", L"ftp://h/x"},
        {Resolve, L"ResolveRelativeUrl", L"ftp://h/a/", L"./b/./c", L"ftp://h/a/b/c"},
        {Resolve, L"ResolveRelativeUrl", L"ftp://h/a", L" b.htm ", L"ftp://h/a/b.htm"},
        {Resolve, L"ResolveRelativeUrl", L"file:///C:/docs/", L"//srv/p.htm", L"http://srv/p.htm"},
        {Resolve, L"ResolveRelativeUrl", L"https://h/a/", L"//cdn/x.js", L"https://cdn/x.js"},
        {Resolve, L"ResolveRelativeUrl", L"file:///C:/docs/", L"/img/a.gif", L"file:///C:/img/a.gif"},
        {Resolve, L"ResolveRelativeUrl", L"docs", L"../a.htm", L"docs/a.htm"},
        {Resolve, L"ResolveRelativeUrl", L"C:/site/sub/", L"../a.htm", L"C:/site/a.htm"},
        {HasScheme, L"HasUrlScheme", L"C:\\x", L"", L"False"},
        {HasScheme, L"HasUrlScheme", L"ab:x", L"", L"True"},
        {HasScheme, L"HasUrlScheme", L"a:b", L"", L"False"},
        {HasScheme, L"HasUrlScheme", L":x", L"", L"False"},
        {HasScheme, L"HasUrlScheme", L"svn+ssh://h", L"", L"True"},
        {Rooted, L"IsRootedDosPath", L"C:", L"", L"True"},
        {Rooted, L"IsRootedDosPath", L"\\\\srv\\x", L"", L"True"},
        {Rooted, L"IsRootedDosPath", L"\\dir", L"", L"False"},
        {Rooted, L"IsRootedDosPath", L"C", L"", L"False"},
        {SchemeOf, L"UrlSchemeOf", L"FTP://h/x?y://z", L"", L"ftp"},
        {SchemeOf, L"UrlSchemeOf", L"/x", L"", L"http"},
        {SchemeOf, L"UrlSchemeOf", L"MailTo:someone", L"", L"mailto"},
        {SchemeOf, L"UrlSchemeOf", L"x.htm", L"", L""},
        {SchemeOf, L"UrlSchemeOf", L"x.htm?a=http://h", L"", L""},
        {Extension, L"UrlFileExtension", L"a/page.html?x=1.23456", L"", L"html"},
        {Extension, L"UrlFileExtension", L"file.longext", L"", L""},
        {Extension, L"UrlFileExtension", L"p.htm#sec.1", L"", L"htm"},
        {Extension, L"UrlFileExtension", L"a.jpeg", L"", L"jpeg"},
        {Extension, L"UrlFileExtension", L".htm", L"", L"htm"},
        {Extension, L"UrlFileExtension", L"", L"", L""},
        {SplitScheme, L"SplitUrlScheme", L"Http://h/x", L"", L"Http|//h/x"},
        {SplitScheme, L"SplitUrlScheme", L"C:\\x", L"", L"|C:\\x"},
        {SplitFragment, L"SplitUrlFragment", L"a.htm#b#c", L"", L"a.htm|#b#c"},
        {SplitFragment, L"SplitUrlFragment", L"a.htm", L"", L"a.htm|"},
        {TakeQuery, L"TakeUrlQuery", L"a.cgi?x=1?y", L"", L"a.cgi|?x=1?y"},
        {TakeQuery, L"TakeUrlQuery", L"a.cgi", L"", L"a.cgi|"},
        {ToUrlPath, L"DosPathToUrlPath", L"C:\\dir\\a.htm", L"", L"C|/dir/a.htm"},
        {ToUrlPath, L"DosPathToUrlPath", L"file://C:\\a", L"", L"file://C|/a"},
        {Decode, L"PercentDecode", L"%41%62", L"", L"Ab"},
        {Decode, L"PercentDecode", L"%E2%82%AC", L"", L"\u20AC"},
        {Decode, L"PercentDecode", L"caf%C3%A9!", L"", L"caf\u00E9!"},
        {Decode, L"PercentDecode", L"50%off", L"", L"50%off"},
        {Decode, L"PercentDecode", L"a%4", L"", L"a%4"},
        {Decode, L"PercentDecode", L"%C3", L"", L"%C3"},
        {Decode, L"PercentDecode", L"%C3%41", L"", L"%C3A"},
        {Decode, L"PercentDecode", L"%%41", L"", L"%A"},
        {Decode, L"PercentDecode", L"%F0%9F%98%80x", L"", L"\uFFFFx"},
        {Decode, L"PercentDecode", L"%F0%9F%98x", L"", L"%F0%9F%98x"},
        {ToDosPath, L"UrlToDosPath", L"file:///C|/dir/a%20b.htm", L"", L"C:\\dir\\a b.htm"},
        {ToDosPath, L"UrlToDosPath", L"FILE://C:/x", L"", L"C:\\x"},
        {ToDosPath, L"UrlToDosPath", L"file:/C:/x", L"", L"C:\\x"},
        {ToDosPath, L"UrlToDosPath", L"  file:///C:/x", L"", L"  C:\\x"},
        {ToDosPath, L"UrlToDosPath", L"x file://C:/y", L"", L"x C:\\y"},
        {ToDosPath, L"UrlToDosPath", L"C|\\a%20b", L"", L"C|\\a b"},
        {UnderRoot, L"UrlToDosPathUnderRoot", L"/img/a.gif", L"C:\\site", L"C:\\site\\img\\a.gif"},
        {UnderRoot, L"UrlToDosPathUnderRoot", L"//srv/share/x", L"C:\\site", L"\\\\srv\\share\\x"},
        {UnderRoot, L"UrlToDosPathUnderRoot", L"file:///C:/a", L"C:\\site", L"C:\\a"},
        {UnderRoot, L"UrlToDosPathUnderRoot", L"img/a.gif", L"C:\\site", L"img\\a.gif"},
        {UnderRoot, L"UrlToDosPathUnderRoot", L"/a", L"", L"\\a"},
        {ResourceName, L"ResUrlToResourceName", L"res:///logo.png", L"", L"logo|png"},
        {ResourceName, L"ResUrlToResourceName", L"RES:a.b%20c.htm", L"", L"a.b c|htm"},
        {ResourceName, L"ResUrlToResourceName", L"//news", L"", L"news|"},
    };
    // EXPECT rather than ASSERT lets the rows after a failing one still run.
    for (const auto& C : Cases)
        EXPECT_EQ(C.Function(C.A, C.B), C.Result) << C.Name << "(\"" << C.A << "\", \"" << C.B << "\")";
}

}  // namespace
