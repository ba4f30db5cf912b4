// Plain string functions over URLs and DOS paths: resolving links against a
// base, turning "file:" and "res:" URLs into paths and resource names, and
// splitting off schemes, fragments and queries. None raises.
#pragma once

#include "frame/SysUtils.h"

// The kind of a document, as its file extension names it.
enum ThtDocType { HTMLType, TextType, ImgType, XHtmlType, OtherType, AudioType, VideoType, PdfType };

// The URL up to and including its last "/" before any query (at most back
// to the first "//"); the URL and a "/" when it holds none.
String UrlDirectoryOf(const String& URL);
// Dir and Name joined with exactly one "\" (one is added only when neither has it).
String JoinDosPath(const String& Dir, const String& Name);
// Relative resolved against Base, which names a directory; "/../" never
// climbs above the host, "/./" is dropped.
String ResolveRelativeUrl(const String& Base, const String& Relative);
// True when S starts with a scheme of at least two characters and ":" (so
// "C:" is no scheme).
bool HasUrlScheme(const String& S);
// True for a drive path ("C:...") or a UNC path ("\\...").
bool IsRootedDosPath(const String& S);
// The scheme in lower case: "http" for a text starting with "/", empty for none.
String UrlSchemeOf(const String& URL);
// The extension of the URL's file part (of up to five characters), without the dot.
String UrlFileExtension(const String& URL);
// Scheme: the text before the scheme's ":", Rest: after it; without a
// scheme, Scheme is empty and Rest the whole URL.
void SplitUrlScheme(const String& URL, String& Scheme, String& Rest);
// Splits at the first "#"; Fragment starts with it, or is empty.
void SplitUrlFragment(const String& URL, String& Base, String& Fragment);
// Cuts the query off URL at the first "?" and returns it with its "?" (or empty).
String TakeUrlQuery(String& URL);
// "C:\dir\a.htm" as "C|/dir/a.htm"; the ":" of a "://" stays.
String DosPathToUrlPath(const String& Path);
// S with its %-escapes decoded, UTF-8 sequences as one character each (a
// four-byte sequence as U+FFFF, as the converters read it); a malformed
// escape or sequence stays as it is.
String PercentDecode(const String& S);
// A "file:" URL (or any URL with "/") as a DOS path, its escapes decoded.
String UrlToDosPath(const String& URL);
// UrlToDosPath, with a server-root path ("\...") put under the folder Root.
String UrlToDosPathUnderRoot(const String& URL, const String& Root);
// The resource name of a "res:" URL, without its extension, which goes to Ext.
String ResUrlToResourceName(const String& URL, String& Ext);
