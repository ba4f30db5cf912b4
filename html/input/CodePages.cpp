// The code-page list and the charset-name list, made on first use.
#include <algorithm>
#include <initializer_list>

#include "frame/SysUtils.h"
#include "html/input/BuffConv.h"
#include "html/input/HtmlBuffer.h"
#include "html/input/PlatformText.h"

namespace {

// Turns two constant tables into searchable lists and answers two questions from them: which code
// page a charset label means, and which Windows character set a code page has. A label goes
// through NameList to its code page; a code page goes through CodePageList to its row's data,
// which includes the function that makes the converter. Each list is made by the first call that
// needs it, belongs to the static object Lists and is handed out as a plain pointer. Once Lists is
// destroyed the accessors return nullptr, and the look-ups fall back to -1 and 1.
struct TCodePageRow {
    // The key for TBuffConvInfoList::Find. Each code page has one row; with a second it would be
    // open which of them Find returns. The row for -1 is an ordinary entry, so looking up the -1
    // that stands for an unknown label succeeds.
    int32_t CodePage;
    // A Windows character set number, such as 128 for Japanese or 204 for Cyrillic. -1 marks a row
    // without one, which WindowsCharSetOfCodePage turns into 1.
    int16_t CharSet;
    // Makes the row's converter. Code pages may share a class: 932 and 943 both use the Shift-JIS
    // converter, and 51936 and 51949 share TBuffConvDoubleByte, which picks its pair decoder by
    // code page.
    TBuffConverterClass Converter;
    const wchar_t* Name;
};

// In ascending order of code page.
const TCodePageRow CodePageRows[] = {
    {-1, -1, &NewConverter<TBuffConvSingleByte>, L"Unknown"},
    {0, 1, &NewConverter<TBuffConvSingleByte>, L"Default ANSI CP"},
    {1, 255, &NewConverter<TBuffConvSingleByte>, L"Default OEM CP"},
    {2, 77, &NewConverter<TBuffConvSingleByte>, L"Default MAC CP"},
    {37, 0, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC US-Canada"},
    {437, 0, &NewConverter<TBuffConvHighMap>, L"OEM United States"},
    {500, 0, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC International"},
    {708, 178, &NewConverter<TBuffConvHighMap>, L"Arabic (ASMO 708)"},
    {709, 178, &NewConverter<TBuffConvSingleByte>, L"Arabic (ASMO-449+, BCON V4)"},
    {710, 178, &NewConverter<TBuffConvSingleByte>, L"Arabic - Transparent Arabic"},
    {720, 178, &NewConverter<TBuffConvSingleByte>, L"Arabic (Transparent ASMO); Arabic (DOS)"},
    {737, 161, &NewConverter<TBuffConvHighMap>, L"OEM Greek (formerly 437G); Greek (DOS)"},
    {775, 186, &NewConverter<TBuffConvHighMap>, L"OEM Baltic; Baltic (DOS)"},
    {850, 0, &NewConverter<TBuffConvHighMap>, L"OEM Multilingual Latin 1; Western European (DOS)"},
    {852, 238, &NewConverter<TBuffConvHighMap>, L"OEM Latin 2; Central European (DOS)"},
    {855, 204, &NewConverter<TBuffConvHighMap>, L"OEM Cyrillic (primarily Russian)"},
    {857, 162, &NewConverter<TBuffConvHighMap>, L"OEM Turkish; Turkish (DOS)"},
    {858, 0, &NewConverter<TBuffConvSingleByte>, L"OEM Multilingual Latin 1 + Euro symbol"},
    {860, 0, &NewConverter<TBuffConvHighMap>, L"OEM Portuguese; Portuguese (DOS)"},
    {861, 0, &NewConverter<TBuffConvHighMap>, L"OEM Icelandic; Icelandic (DOS)"},
    {862, 177, &NewConverter<TBuffConvHighMap>, L"OEM Hebrew; Hebrew (DOS)"},
    {863, 0, &NewConverter<TBuffConvHighMap>, L"OEM French Canadian; French Canadian (DOS)"},
    {864, 178, &NewConverter<TBuffConvHighMap>, L"OEM Arabic; Arabic (864)"},
    {865, 0, &NewConverter<TBuffConvHighMap>, L"OEM Nordic; Nordic (DOS)"},
    {866, 204, &NewConverter<TBuffConvHighMap>, L"OEM Russian; Cyrillic (DOS)"},
    {869, 161, &NewConverter<TBuffConvHighMap>, L"OEM Modern Greek; Greek, Modern (DOS)"},
    {870, 238, &NewConverter<TBuffConvSingleByte>,
     L"IBM EBCDIC Multilingual/ROECE (Latin 2); IBM EBCDIC Multilingual Latin 2"},
    {874, 222, &NewConverter<TBuffConvHighMap>, L"ANSI/OEM Thai (ISO 8859-11); Thai (Windows)"},
    {875, 161, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Greek Modern"},
    {922, 186, &NewConverter<TBuffConvSingleByte>, L"IBM Estonian (Latin 1 and Baltic)"},
    {932, 128, &NewConverter<TBuffConvShiftJis932>, L"ANSI/OEM Japanese; Japanese (Shift-JIS)"},
    {936, 134, &NewConverter<TBuffConvIBM936>,
     L"ANSI/OEM Simplified Chinese (PRC, Singapore); Chinese Simplified (GB2312)"},
    {943, 128, &NewConverter<TBuffConvShiftJis932>, L"IBM Japanese (Shift-JIS)"},
    {949, 129, &NewConverter<TBuffConvHangeul949>, L"ANSI/OEM Korean (Unified Hangul Code)"},
    {950, 136, &NewConverter<TBuffConvBig5CP950>,
     L"ANSI/OEM Traditional Chinese (Taiwan; Hong Kong SAR, PRC); Chinese Traditional (Big5)"},
    {1026, 162, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Turkish (Latin 5)"},
    {1047, 0, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Latin 1/Open System"},
    {1140, 0, &NewConverter<TBuffConvSingleByte>,
     L"IBM EBCDIC US-Canada (037 + Euro symbol); IBM EBCDIC (US-Canada-Euro)"},
    {1141, 0, &NewConverter<TBuffConvSingleByte>,
     L"IBM EBCDIC Germany (20273 + Euro symbol); IBM EBCDIC (Germany-Euro)"},
    {1142, 0, &NewConverter<TBuffConvSingleByte>,
     L"IBM EBCDIC Denmark-Norway (20277 + Euro symbol); IBM EBCDIC (Denmark-Norway-Euro)"},
    {1143, 0, &NewConverter<TBuffConvSingleByte>,
     L"IBM EBCDIC Finland-Sweden (20278 + Euro symbol); IBM EBCDIC (Finland-Sweden-Euro)"},
    {1144, 0, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Italy (20280 + Euro symbol); IBM EBCDIC (Italy-Euro)"},
    {1145, 0, &NewConverter<TBuffConvSingleByte>,
     L"IBM EBCDIC Latin America-Spain (20284 + Euro symbol); IBM EBCDIC (Spain-Euro)"},
    {1146, 0, &NewConverter<TBuffConvSingleByte>,
     L"IBM EBCDIC United Kingdom (20285 + Euro symbol); IBM EBCDIC (UK-Euro)"},
    {1147, 0, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC France (20297 + Euro symbol); IBM EBCDIC (France-Euro)"},
    {1148, 0, &NewConverter<TBuffConvSingleByte>,
     L"IBM EBCDIC International (500 + Euro symbol); IBM EBCDIC (International-Euro)"},
    {1149, 0, &NewConverter<TBuffConvSingleByte>,
     L"IBM EBCDIC Icelandic (20871 + Euro symbol); IBM EBCDIC (Icelandic-Euro)"},
    {1200, 1, &NewConverter<TBuffConverter>, L"Unicode UTF-16, little endian byte order (BMP of ISO 10646)"},
    {1201, 1, &NewConverter<TBuffConverter>, L"Unicode UTF-16, big endian byte order"},
    {1250, 238, &NewConverter<TBuffConvHighMap>, L"ANSI Central European; Central European (Windows)"},
    {1251, 204, &NewConverter<TBuffConvHighMap>, L"ANSI Cyrillic; Cyrillic (Windows)"},
    {1252, 0, &NewConverter<TBuffConvHighMap>, L"ANSI Latin 1; Western European (Windows)"},
    {1253, 161, &NewConverter<TBuffConvHighMap>, L"ANSI Greek; Greek (Windows)"},
    {1254, 162, &NewConverter<TBuffConvHighMap>, L"ANSI Turkish; Turkish (Windows)"},
    {1255, 177, &NewConverter<TBuffConvHighMap>, L"ANSI Hebrew; Hebrew (Windows)"},
    {1256, 178, &NewConverter<TBuffConvHighMap>, L"ANSI Arabic; Arabic (Windows)"},
    {1257, 186, &NewConverter<TBuffConvHighMap>, L"ANSI Baltic; Baltic (Windows)"},
    {1258, 163, &NewConverter<TBuffConvHighMap>, L"ANSI/OEM Vietnamese; Vietnamese (Windows)"},
    {1361, 130, &NewConverter<TBuffConvSingleByte>, L"Korean (Johab)"},
    {10000, 0, &NewConverter<TBuffConvHighMap>, L"MAC Roman; Western European (Mac)"},
    {10001, 128, &NewConverter<TBuffConvSingleByte>, L"Japanese (Mac)"},
    {10002, 136, &NewConverter<TBuffConvSingleByte>, L"MAC Traditional Chinese (Big5); Chinese Traditional (Mac)"},
    {10003, 129, &NewConverter<TBuffConvSingleByte>, L"Korean (Mac)"},
    {10004, 178, &NewConverter<TBuffConvHighMap>, L"Arabic (Mac)"},
    {10005, 177, &NewConverter<TBuffConvHighMap>, L"Hebrew (Mac)"},
    {10006, 161, &NewConverter<TBuffConvHighMap>, L"Greek (Mac)"},
    {10007, 204, &NewConverter<TBuffConvHighMap>, L"Cyrillic (Mac)"},
    {10008, 134, &NewConverter<TBuffConvSingleByte>, L"MAC Simplified Chinese (GB 2312); Chinese Simplified (Mac)"},
    {10010, 238, &NewConverter<TBuffConvHighMap>, L"Romanian (Mac)"},
    {10017, 204, &NewConverter<TBuffConvHighMap>, L"Ukrainian (Mac)"},
    {10021, 222, &NewConverter<TBuffConvHighMap>, L"Thai (Mac)"},
    {10029, 238, &NewConverter<TBuffConvHighMap>, L"MAC Latin 2; Central European (Mac)"},
    {10079, 0, &NewConverter<TBuffConvHighMap>, L"Icelandic (Mac)"},
    {10081, 162, &NewConverter<TBuffConvHighMap>, L"Turkish (Mac)"},
    {10082, 238, &NewConverter<TBuffConvHighMap>, L"Croatian (Mac)"},
    {12000, 1, &NewConverter<TBuffConvSingleByte>, L"Unicode UTF-32, little endian byte order"},
    {12001, 1, &NewConverter<TBuffConvSingleByte>, L"Unicode UTF-32, big endian byte order"},
    {20000, 136, &NewConverter<TBuffConvSingleByte>, L"CNS Taiwan; Chinese Traditional (CNS)"},
    {20001, 136, &NewConverter<TBuffConvSingleByte>, L"TCA Taiwan"},
    {20002, 136, &NewConverter<TBuffConvSingleByte>, L"Eten Taiwan; Chinese Traditional (Eten)"},
    {20003, 136, &NewConverter<TBuffConvSingleByte>, L"IBM5550 Taiwan"},
    {20004, 136, &NewConverter<TBuffConvSingleByte>, L"TeleText Taiwan"},
    {20005, 136, &NewConverter<TBuffConvSingleByte>, L"Wang Taiwan"},
    {20105, 0, &NewConverter<TBuffConvSingleByte>,
     L"IA5 (IRV International Alphabet No. 5, 7-bit); Western European (IA5)"},
    {20106, 0, &NewConverter<TBuffConvSingleByte>, L"IA5 German (7-bit)"},
    {20107, 0, &NewConverter<TBuffConvSingleByte>, L"IA5 Swedish (7-bit)"},
    {20108, 0, &NewConverter<TBuffConvSingleByte>, L"IA5 Norwegian (7-bit)"},
    {20127, 0, &NewConverter<TBuffConvSingleByte>, L"US-ASCII (7-bit)"},
    {20261, 0, &NewConverter<TBuffConvSingleByte>, L"T.61"},
    {20269, 0, &NewConverter<TBuffConvSingleByte>, L"ISO 6937 Non-Spacing Accent"},
    {20273, 0, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Germany"},
    {20277, 0, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Denmark-Norway"},
    {20278, 0, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Finland-Sweden"},
    {20280, 0, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Italy"},
    {20284, 0, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Latin America-Spain"},
    {20285, 0, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC United Kingdom"},
    {20290, 128, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Japanese Katakana Extended"},
    {20297, 0, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC France"},
    {20420, 178, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Arabic"},
    {20423, 161, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Greek"},
    {20424, 177, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Hebrew"},
    {20833, 129, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Korean Extended"},
    {20838, 222, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Thai"},
    {20866, 204, &NewConverter<TBuffConvHighMap>, L"Russian (KOI8-R); Cyrillic (KOI8-R)"},
    {20871, 0, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Icelandic"},
    {20880, 204, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Cyrillic Russian"},
    {20905, 162, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Turkish"},
    {20924, 0, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Latin 1/Open System (1047 + Euro symbol)"},
    {20932, 128, &NewConverter<TBuffConvSingleByte>, L"Japanese (JIS 0208-1990 and 0212-1990)"},
    {20936, 134, &NewConverter<TBuffConvSingleByte>, L"Simplified Chinese (GB2312); Chinese Simplified (GB2312-80)"},
    {20949, 129, &NewConverter<TBuffConvSingleByte>, L"Korean Wansung"},
    {21025, 204, &NewConverter<TBuffConvSingleByte>, L"IBM EBCDIC Cyrillic Serbian-Bulgarian"},
    {21027, -1, &NewConverter<TBuffConvSingleByte>, L"(deprecated)"},
    {21866, 204, &NewConverter<TBuffConvSingleByte>, L"Ukrainian (KOI8-U); Cyrillic (KOI8-U)"},
    {28591, 0, &NewConverter<TBuffConverter>, L"ISO 8859-1 Latin 1; Western European (ISO)"},
    {28592, 238, &NewConverter<TBuffConvIsoMap>, L"ISO 8859-2 Central European; Central European (ISO)"},
    {28593, 0, &NewConverter<TBuffConvIsoMap>, L"ISO 8859-3 Latin 3"},
    {28594, 0, &NewConverter<TBuffConvIsoMap>, L"ISO 8859-4 Baltic"},
    {28595, 204, &NewConverter<TBuffConvSingleByte>, L"ISO 8859-5 Cyrillic"},
    {28596, 178, &NewConverter<TBuffConvSingleByte>, L"ISO 8859-6 Arabic"},
    {28597, 161, &NewConverter<TBuffConvSingleByte>, L"ISO 8859-7 Greek"},
    {28598, 177, &NewConverter<TBuffConvSingleByte>, L"ISO 8859-8 Hebrew; Hebrew (ISO-Visual)"},
    {28599, 162, &NewConverter<TBuffConvSingleByte>, L"ISO 8859-9 Turkish"},
    {28600, 0, &NewConverter<TBuffConvIsoMap>, L"ISO 8859-10 Nordic"},
    {28601, 222, &NewConverter<TBuffConvSingleByte>, L"ISO 8859-11 Thai"},
    {28603, 186, &NewConverter<TBuffConvIsoMap>, L"ISO 8859-13 Estonian"},
    {28604, 0, &NewConverter<TBuffConvIsoMap>, L"ISO 8859-14 Celtic"},
    {28605, 0, &NewConverter<TBuffConvSingleByte>, L"ISO 8859-15 Latin 9"},
    {28606, 0, &NewConverter<TBuffConvIsoMap>, L"ISO 8859-16 Romanian"},
    {29001, 0, &NewConverter<TBuffConvSingleByteMap>, L"Europa 3"},
    {38598, 177, &NewConverter<TBuffConvSingleByte>, L"ISO 8859-8 Hebrew; Hebrew (ISO-Logical)"},
    {50220, 128, &NewConverter<TBuffConvISO2022JP>, L"ISO 2022 Japanese with no halfwidth Katakana; Japanese (JIS)"},
    {50221, 128, &NewConverter<TBuffConvISO2022JP>,
     L"ISO 2022 Japanese with halfwidth Katakana; Japanese (JIS-Allow 1 byte Kana)"},
    {50222, 128, &NewConverter<TBuffConvISO2022JP>,
     L"ISO 2022 Japanese JIS X 0201-1989; Japanese (JIS-Allow 1 byte Kana - SO/SI)"},
    {50225, 129, &NewConverter<TBuffConvISO2022KR>, L"ISO 2022 Korean"},
    {50227, 134, &NewConverter<TBuffConvISO2022CN>, L"ISO 2022 Simplified Chinese; Chinese Simplified (ISO 2022)"},
    {50229, 136, &NewConverter<TBuffConvSingleByte>, L"ISO 2022 Traditional Chinese"},
    {50930, 128, &NewConverter<TBuffConvSingleByte>, L"EBCDIC Japanese (Katakana) Extended"},
    {50931, 0, &NewConverter<TBuffConvSingleByte>, L"EBCDIC US-Canada and Japanese"},
    {50933, 129, &NewConverter<TBuffConvSingleByte>, L"EBCDIC Korean Extended and Korean"},
    {50935, 134, &NewConverter<TBuffConvSingleByte>, L"EBCDIC Simplified Chinese Extended and Simplified Chinese"},
    {50936, 134, &NewConverter<TBuffConvSingleByte>, L"EBCDIC Simplified Chinese"},
    {50937, 136, &NewConverter<TBuffConvSingleByte>, L"EBCDIC US-Canada and Traditional Chinese"},
    {50939, 128, &NewConverter<TBuffConvSingleByte>, L"EBCDIC Japanese (Latin) Extended and Japanese"},
    {51932, 128, &NewConverter<TBuffConvEUC_JP>, L"EUC Japanese"},
    {51936, 134, &NewConverter<TBuffConvDoubleByte>, L"EUC Simplified Chinese; Chinese Simplified (EUC)"},
    {51949, 129, &NewConverter<TBuffConvDoubleByte>, L"EUC Korean"},
    {51950, 136, &NewConverter<TBuffConvBig5CP950>, L"EUC Traditional Chinese"},
    {52936, 134, &NewConverter<TBuffConvSingleByte>, L"HZ-GB2312 Simplified Chinese; Chinese Simplified (HZ)"},
    {54936, 134, &NewConverter<TBuffConvGB18030>, L"GB18030 Simplified Chinese (4 byte); Chinese Simplified (GB18030)"},
    {57002, -1, &NewConverter<TBuffConvSingleByte>, L"ISCII Devanagari"},
    {57003, -1, &NewConverter<TBuffConvSingleByte>, L"ISCII Bengali"},
    {57004, -1, &NewConverter<TBuffConvSingleByte>, L"ISCII Tamil"},
    {57005, -1, &NewConverter<TBuffConvSingleByte>, L"ISCII Telugu"},
    {57006, -1, &NewConverter<TBuffConvSingleByte>, L"ISCII Assamese"},
    {57007, -1, &NewConverter<TBuffConvSingleByte>, L"ISCII Oriya"},
    {57008, -1, &NewConverter<TBuffConvSingleByte>, L"ISCII Kannada"},
    {57009, -1, &NewConverter<TBuffConvSingleByte>, L"ISCII Malayalam"},
    {57010, -1, &NewConverter<TBuffConvSingleByte>, L"ISCII Gujarati"},
    {57011, -1, &NewConverter<TBuffConvSingleByte>, L"ISCII Punjabi"},
    {65000, 1, &NewConverter<TBuffConvUTF7>, L"Unicode (UTF-7)"},
    {65001, 1, &NewConverter<TBuffConvUTF8>, L"Unicode (UTF-8)"},
};

// One code page with labels that mean it. A code page may have several rows, as 1252 does, since
// each label becomes a list entry of its own.
struct TCharsetNames {
    int32_t CodePage;
    // The array behind this list lives as long as its row because the struct is an aggregate
    // initialised with braces. With a constructor that took the list, the array would be gone once
    // the row was made, and this member would dangle.
    std::initializer_list<const wchar_t*> Names;
};

// Row order carries no meaning, as the name list is sorted afterwards. Labels must be in lower
// case: IndexOf searches for them inside a lower-cased name and would miss one with a capital. A
// label belongs in one row, since with two entries of the same name it would be open which code
// page a look-up gives.
const TCharsetNames CharsetNames[] = {
    {708, {L"708", L"asmo-708"}},
    {737, {L"737", L"ibm737"}},
    {437, {L"cp437", L"cspc8codepage437"}},
    {775, {L"775", L"ibm775", L"cp775", L"cspc775baltic"}},
    {850, {L"850", L"ibm850", L"cp850", L"cspc850multilingual"}},
    {852, {L"852", L"ibm852", L"cp852", L"cspcp852"}},
    {855, {L"855", L"ibm855", L"cp855", L"csibm855"}},
    {857, {L"857", L"ibm857", L"cp857", L"csibm857"}},
    {858, {L"858", L"ibm00858", L"cp858", L"ccsid00858", L"cp00858", L"pc-multilingual-850+euro"}},
    {860, {L"860", L"ibm860", L"cp860", L"csibm860"}},
    {861, {L"861", L"ibm861", L"cp861", L"csibm861", L"cp-is"}},
    {862, {L"862", L"ibm862", L"cp862", L"cspc862latinhebrew"}},
    {863, {L"863", L"ibm863", L"cp863", L"csibm863"}},
    {864, {L"864", L"ibm864", L"cp864", L"csibm864"}},
    {865, {L"865", L"ibm865", L"cp865", L"csibm865"}},
    {866, {L"866", L"ibm866", L"cp866", L"csibm866"}},
    {869, {L"869", L"ibm869", L"cp869", L"cp-gr", L"csibm869"}},
    {874, {L"874", L"windows-874", L"dos-874", L"cp874", L"thai", L"tis-620", L"tis620"}},
    {922, {L"922", L"cp922"}},
    {932,
     {L"932", L"ms_kanji", L"csshiftjis", L"cswindows31j", L"shift-jis", L"shift_jis", L"shiftjis", L"x-ms-cp932",
      L"ms932", L"cp932", L"x-sjis"}},
    {936, {L"936", L"gbk", L"cp936", L"ms936", L"windows-936", L"chinese"}},
    {943, {L"943", L"cp943"}},
    {949,
     {L"949", L"cp949", L"unc", L"ks_c_5601-1987", L"iso-ir-149", L"ks_c_5601-1989", L"ksc_5601", L"ksc5601",
      L"ks_c_5601", L"korean", L"csksc56011987", L"5601", L"hangeul"}},
    {950,
     {L"950", L"cp950", L"big5", L"big-5", L"csbig5", L"cn-big5", L"x-x-big5", L"ms950", L"big5-hkscs", L"big-five",
      L"bigfive"}},
    {1200, {L"utf-16le", L"utf16le", L"unicode", L"utf-16"}},
    {1201, {L"utf-16be", L"utf16be", L"unicodefffe"}},
    {1250, {L"1250", L"x-cp1250", L"cp-1250", L"cp1250", L"ms-ee", L"windows-1250", L"easteurope"}},
    {1251,
     {L"1251", L"x-cp1251", L"cp-1251", L"cp1251", L"ms-cyr", L"ms-cyrl", L"win-1251", L"win1251", L"windows-1251",
      L"russian"}},
    {1252, {L"1252", L"windows-1252", L"cp1252", L"cp-1252", L"x-ansi", L"ms-ansi", L"ansi"}},
    {1253, {L"1253", L"windows-1253", L"cp-1253", L"cp1253", L"ms-greek"}},
    {1254, {L"1254", L"windows-1254", L"cp-1254", L"cp1254", L"ms-turk", L"turkish"}},
    {1255, {L"1255", L"windows-1255", L"cp-1255", L"cp1255", L"ms-hebr"}},
    {1256, {L"1256", L"windows-1256", L"cp1256", L"cp-1256", L"ms-arab"}},
    {1257, {L"1257", L"windows-1257", L"cp-1257", L"cp1257", L"winbaltrim"}},
    {1258, {L"1258", L"windows-1258", L"cp-1258", L"cp1258", L"vietnamese"}},
    {1361, {L"johab", L"cp1361"}},
    {10000, {L"macintosh", L"csmacintosh", L"mac", L"macroman"}},
    {10004, {L"x-mac-arabic"}},
    {10005, {L"x-mac-hebrew"}},
    {10006, {L"x-mac-greek"}},
    {10007, {L"x-mac-cyrillic", L"maccyrillic"}},
    {10010, {L"x-mac-romanian"}},
    {10017, {L"x-mac-ukrainian"}},
    {10021, {L"x-mac-thai"}},
    {10029, {L"x-mac-ce", L"cmac", L"macce", L"maccentraleurope"}},
    {10079, {L"x-mac-icelandic"}},
    {10081, {L"x-mac-turkish"}},
    {10082, {L"x-mac-croatian"}},
    // Browsers read the ASCII and Latin-1 labels as windows-1252, and the
    // Latin-5 ones as windows-1254: pages so labelled mean the quotes and
    // dashes of bytes 80 to 9F, which the ISO parts hold as controls.
    {1252,
     {L"us-ascii", L"ansi_x3.4-1968", L"iso-ir-6", L"ansi_x3.4-1986", L"iso_646.irv:1991", L"ascii", L"iso646-us",
      L"us", L"ibm367", L"cp367", L"csascii", L"iso-ir-6us"}},
    {20866, {L"koi8-r", L"cskoi8r", L"koi", L"koi8", L"koi8r"}},
    {21866, {L"koi8-u", L"cskoi8u", L"koi8u", L"koi8-ru"}},
    {1252,
     {L"iso-8859-1", L"cp819", L"ibm819", L"latin1", L"latin-1", L"iso_8859-1:1987", L"iso-ir-100", L"iso_8859-1",
      L"l1", L"csisolatin1", L"iso8859-1", L"iso 8859-1"}},
    {28592,
     {L"iso-8859-2", L"iso_8859-2:1987", L"iso-ir-101", L"iso_8859-2", L"latin2", L"latin-2", L"l2", L"csisolatin2",
      L"iso8859-2", L"iso 8859-2"}},
    {28593,
     {L"iso-8859-3", L"iso_8859-3:1988", L"iso-ir-109", L"iso_8859-3", L"latin3", L"latin-3", L"l3", L"csisolatin3",
      L"iso 8859-3", L"iso8859-3"}},
    {28594,
     {L"iso-8859-4", L"iso_8859-4:1988", L"iso-ir-110", L"iso_8859-4", L"latin4", L"latin-4", L"l4", L"csisolatin4",
      L"iso 8859-4", L"iso8859-4"}},
    {28595,
     {L"iso-8859-5", L"iso_8859-5:1988", L"iso-ir-144", L"iso_8859-5", L"cyrillic", L"csisolatincyrillic",
      L"iso 8859-5", L"iso8859-5"}},
    {28596,
     {L"iso-8859-6", L"iso_8859-6:1987", L"arabic", L"csisolatinarabic", L"ecma-114", L"iso_8859-6", L"iso-ir-127",
      L"iso 8859-6", L"iso8859-6"}},
    {28597,
     {L"iso-8859-7", L"iso_8859-7:1987", L"iso-ir-126", L"iso_8859-7", L"elot_928", L"ecma-118", L"greek", L"greek8",
      L"csisolatingreek", L"iso 8859-7", L"iso8859-7"}},
    {28598,
     {L"iso-8859-8", L"iso_8859-8:1988", L"iso-ir-138", L"iso_8859-8", L"hebrew", L"csisolatinhebrew", L"visual",
      L"iso 8859-8", L"iso8859-8"}},
    {1254,
     {L"iso-8859-9", L"iso_8859-9:1989", L"iso-ir-148", L"iso_8859-9", L"latin5", L"latin-5", L"l5", L"csisolatin5",
      L"iso 8859-9", L"iso8859-9"}},
    {28600,
     {L"iso-8859-10", L"iso-ir-157", L"l6", L"iso_8859-10:1992", L"csisolatin6", L"iso 8859-10", L"iso8859-10",
      L"iso_8859-10", L"latin6", L"latin-6"}},
    {28601, {L"iso-8859-11", L"iso 8859-11", L"iso8859-11", L"iso_8859-11", L"iso_8859-11:1992", L"tactis"}},
    {28603,
     {L"iso-8859-13", L"iso 8859-13", L"iso-ir-179", L"iso8859-13", L"iso_8859-13", L"l7", L"latin7", L"latin-7"}},
    {28604,
     {L"iso-8859-14", L"iso 8859-14", L"iso-ir-199", L"iso8859-14", L"iso_8859-14", L"iso_8859-14:1998", L"l8",
      L"latin8", L"latin-8", L"iso-celtic"}},
    {28605,
     {L"iso-8859-15", L"iso_8859-15", L"latin-9", L"latin9", L"l9", L"iso 8859-15", L"iso-ir-203", L"iso8859-15",
      L"iso_8859-15:1998", L"latin-0", L"latin0"}},
    {28606,
     {L"iso-8859-16", L"iso 8859-16", L"iso-ir-226", L"iso8859-16", L"iso_8859-16", L"iso_8859-16:2000", L"latin10"}},
    {50220, {L"iso-2022-jp", L"iso 2022-jp", L"csiso2022jp"}},
    {50222, {L"iso-2022-jp-1", L"_iso-2022-jp$sio"}},
    {50225, {L"iso-2022-kr", L"csiso2022kr"}},
    {50227, {L"iso-2022-cn", L"csiso2022cn", L"x-cp50227"}},
    {51932, {L"euc-jp", L"eucjp", L"cseucjp", L"euc_jp", L"cseucpkdfmtjapanese", L"x-euc", L"x-euc-jp"}},
    {51936,
     {L"cn-gb", L"euc-cn", L"euc_cn", L"euccn", L"csgb2312", L"gb2312", L"gb_2312-80", L"x-cp20936", L"csiso58gb231280",
      L"iso-ir-58"}},
    {51949, {L"euc-kr", L"euc_kr", L"cseuckr", L"euckr"}},
    {54936, {L"gb18030", L"gb-18030"}},
    {65000, {L"utf-7", L"csunicode11utf7", L"unicode-1-1-utf-7", L"x-unicode-2-0-utf-7"}},
    {65001, {L"utf-8", L"utf8", L"unicode-1-1-utf-8", L"unicode-2-0-utf-8", L"x-unicode-2-0-utf-8"}},
    {0, {L"default"}},
    {1, {L"oem"}},
};

// The two lists live until the program's static objects are destroyed,
// and are not made again after that.
struct TLists {
    ~TLists() {
        // Set before the lists go, so that code run by their destruction that asks for a list gets
        // nullptr and does not start a new one.
        Finalized = true;
        Names.reset();
        CodePages.reset();
    }

    // Null until CodePageList first fills it; owns the list and, through it, the TBuffConvInfo
    // items.
    std::unique_ptr<TBuffConvInfoList> CodePages;
    std::unique_ptr<TBuffCodePageNameList> Names;
    // Goes from false to true once, in the destructor. Both accessors test it first, so their
    // callers must be ready for a null list.
    bool Finalized = false;
} Lists;

// Gives the list with one entry per label. Lists keeps the ownership: callers must neither delete
// the pointer nor keep it past the destruction of Lists.
TBuffCodePageNameList* NameList() {
    // Tested before Names, which is empty both before the first use and after destruction; without
    // the flag a late call would build the list again.
    if (Lists.Finalized) return nullptr;
    if (!Lists.Names) {
        // Built in a local pointer and moved to Lists.Names at the end, so an exception on the way
        // frees what was made and leaves Names null for a fresh attempt.
        auto List = std::make_unique<TBuffCodePageNameList>();
        List->BeginUpdate();
        // Each label gets its own TBuffCodePageName, which the list then owns. The three rows of
        // 1252 give separate entries with the same code page, so latin1 and us-ascii both lead to
        // 1252.
        for (const TCharsetNames& Row : CharsetNames)
            for (const wchar_t* Name : Row.Names) List->Add(new TBuffCodePageName(Name, Row.CodePage));
        List->EndUpdate();
        // The adds follow the table, which is not in name order, so the list is sorted before a
        // caller can see it.
        List->Sort();
        Lists.Names = std::move(List);
    }
    return Lists.Names.get();
}

}  // namespace

// ---- TBuffConvInfoList ------------------------------------------------------

int32_t TBuffConvInfoList::Find(int32_t CodePage) {
    // Sorts if items were added since the last sort, which is why this method is not const. An
    // index obtained before an Add may mean another item after the next Find.
    if (!FSorted) Sort();
    // The search works on the half-open range from Lo to Hi: items before Lo have lower code
    // pages, items from Hi on have equal or higher ones. It ends with Lo == Hi at the first item
    // not below CodePage.
    int32_t Lo = 0, Hi = Count();
    while (Lo < Hi) {
        const int32_t Mid = (Lo + Hi) >> 1;
        // With 437, 708, 850 and a search for 708, Mid is 1 and 708 is not below 708, so Hi
        // becomes 1; then Mid is 0 and 437 is below, so Lo becomes 1 and the loop ends at index 1.
        // A search for 709 ends at index 2, where 850 does not match.
        if (FItems[static_cast<size_t>(Mid)]->FCodePage < CodePage)
            Lo = Mid + 1;
        else
            Hi = Mid;
    }
    // Hi equals Count() when the list is empty or each item is lower, so the bound is tested
    // before the element is read. A near miss gives -1, not a place for an insert.
    return Hi < Count() && FItems[static_cast<size_t>(Hi)]->FCodePage == CodePage ? Hi : -1;
}

// The index is a position in the current order, which is the order of adding until a sort has run.
// The list holds its items by pointer, so the reference outlasts a sort or a further Add.
const TBuffConvInfo& TBuffConvInfoList::GetItem(int32_t Index) const {
    // Find's -1 for a missing code page is refused here too, so a caller that does not test it
    // gets an exception.
    if (Index < 0 || Index >= Count()) throw EListError(L"List index out of bounds (" + IntToStr(Index) + L")");
    return *FItems[static_cast<size_t>(Index)];
}

void TBuffConvInfoList::Sort() {
    // Moves the owning pointers, not the items. std::sort is not stable, so items with equal code
    // pages would end up in no set order.
    std::sort(FItems.begin(), FItems.end(), [](const auto& A, const auto& B) { return A->FCodePage < B->FCodePage; });
    FSorted = true;
}

void TBuffConvInfoList::Add(std::unique_ptr<TBuffConvInfo> Item) {
    // Takes over the item, which must not be null: Sort and Find read its code page without a
    // test.
    FItems.push_back(std::move(Item));
    // Adding just clears the flag; the sort waits for the next Find, so filling the list costs one
    // sort in all and not one per item.
    FSorted = false;
}

// The counterpart of NameList, with the same rules on ownership and null, but with external
// linkage, so other parts of the program can call it.
TBuffConvInfoList* CodePageList() {
    if (Lists.Finalized) return nullptr;
    if (!Lists.CodePages) {
        auto List = std::make_unique<TBuffConvInfoList>();
        // The rows are already in ascending order, yet Add marks the list as unsorted, so the
        // first Find sorts it once more. A row put in the wrong place would therefore still be
        // found.
        for (const TCodePageRow& Row : CodePageRows)
            List->Add(std::make_unique<TBuffConvInfo>(Row.CodePage, Row.CharSet, Row.Converter, Row.Name));
        Lists.CodePages = std::move(List);
    }
    return Lists.CodePages.get();
}

// ---- TBuffCodePageNameList --------------------------------------------------

TBuffCodePageNameList::~TBuffCodePageNameList() {
    BeginUpdate();
    // The entries hold their objects as plain pointers, so these are deleted by hand. From here to
    // the end of the base destructor the entries point to freed objects, and nothing may read
    // them.
    for (int32_t I = Count() - 1; I >= 0; --I) delete Objects(I);
    EndUpdate();
}

// Leaves the order of names to the platform's text service. Sorting and searching must agree on
// it: a list sorted under one comparison cannot be searched reliably under another.
int32_t TBuffCodePageNameList::CompareStrings(const String& S1, const String& S2) const {
    return PlatformText().CompareNames(S1, S2);
}

// Looks for S itself first and then for a stored label anywhere inside S, which lets a decorated
// name such as charset=utf-8 resolve through utf-8. -1 means that neither way found one.
int32_t TBuffCodePageNameList::IndexOf(const String& S) const {
    // Naming the base class runs its search; an unqualified call would enter this method again.
    const int32_t Index = TStrings::IndexOf(S);
    if (Index >= 0) return Index;
    const String Lower = PlatformText().LowerName(S);
    // The scan runs from the end, so when several labels occur in the name the last in list order
    // wins. Short labels such as us or l1 take part, so a new short label can change the result
    // for longer names that matched another label or none. An empty name contains no label and
    // gives -1.
    for (int32_t I = Count() - 1; I >= 0; --I)
        if (Lower.find(GetItem(I).FName) != String::npos) return I;
    return -1;
}

const TBuffCodePageName& TBuffCodePageNameList::GetItem(int32_t Index) const {
    // The cast is unchecked. It relies on entries coming in through Add, which takes a
    // TBuffCodePageName; an object of another type stored by AddObject directly would be misread
    // here.
    return *static_cast<const TBuffCodePageName*>(Objects(Index));
}

// Stores the label as the entry's string and Info as its object, so searches work on strings and
// GetItem gets back to the code page. Info must come from new and not be null: its name is read
// here, and the destructor deletes it.
void TBuffCodePageNameList::Add(TBuffCodePageName* Info) { AddObject(Info->FName, Info); }

// ---- Look-ups ----------------------------------------------------------------------

int32_t CodePageOfCharsetName(const String& Name) {
    TBuffCodePageNameList* List = NameList();
    if (!List) return -1;
    int32_t Index;
    // Find goes first; IndexOf, with its scan for labels inside the name, is left for what Find
    // does not have. latin1 is found directly, while charset=utf-8 needs the scan.
    if (!List->Find(Name, Index)) Index = List->IndexOf(Name);
    // 0 and 1 are real results, given for default and oem, so callers must test for a negative
    // value and not for zero.
    return Index >= 0 ? List->GetItem(Index).FCodePage : -1;
}

int16_t WindowsCharSetOfCodePage(int32_t CodePage) {
    TBuffConvInfoList* List = CodePageList();
    // A null list is treated like a missing code page, so the one test below covers both.
    const int32_t Index = List ? List->Find(CodePage) : -1;
    // 1 is DEFAULT_CHARSET in the Windows API.
    if (Index < 0) return 1;
    const int16_t CharSet = List->GetItem(Index).FCharSet;
    // Callers thus do not see the table's -1: 932 gives 128, while 57002, listed with -1, gives 1,
    // as does a code page that is not listed.
    return CharSet == -1 ? 1 : CharSet;
}
