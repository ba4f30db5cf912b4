/*
 * Sorts documents into kinds by file extension and splits the content of a refresh META into a
 * delay and an address. The two functions are independent: one searches a constant table, the
 * other writes its results through its reference parameters, and neither keeps state between
 * calls.
 */
#include "html/viewer/Loading.h"

#include <algorithm>
#include <iterator>

namespace {

struct TFileTypeRec {
    const wchar_t* FileExt;
    ThtDocType FileType;
};

// Sorted by extension, as the look-up needs.
constexpr TFileTypeRec FileTypes[] = {
    {L".asp", HTMLType},  {L".avi", VideoType},  {L".bmp", ImgType},    {L".css", HTMLType},  {L".dib", ImgType},
    {L".emf", ImgType},   {L".flv", VideoType},  {L".gif", ImgType},    {L".htm", HTMLType},  {L".html", HTMLType},
    {L".ico", ImgType},   {L".jfif", ImgType},   {L".jpe", ImgType},    {L".jpeg", ImgType},  {L".jpg", ImgType},
    {L".mkv", VideoType}, {L".mp3", AudioType},  {L".mp4", VideoType},  {L".mpeg", VideoType}, {L".mpg", VideoType},
    {L".ogg", AudioType}, {L".pdf", PdfType},    {L".php", HTMLType},   {L".png", ImgType},   {L".rle", ImgType},
    {L".shtml", HTMLType}, {L".tif", ImgType},   {L".tiff", ImgType},   {L".txt", TextType},  {L".webm", VideoType},
    {L".wmf", ImgType},   {L".wmv", VideoType},  {L".xht", XHtmlType},  {L".xhtml", XHtmlType},
};

}  // namespace

ThtDocType FileTypeOfName(const String& Name) {
    const size_t Dot = Name.rfind(L'.');
    if (Dot == String::npos) return OtherType;
    const String Ext = LowerCase(Name.substr(Dot));
    // The binary search yields the first entry not below Ext, which may be a different one: ".bat"
    // lands on ".bmp". Hence the equality test afterwards.
    const auto Found = std::lower_bound(std::begin(FileTypes), std::end(FileTypes), Ext,
                                        [](const TFileTypeRec& R, const String& E) { return R.FileExt < E; });
    return Found != std::end(FileTypes) && Ext == Found->FileExt ? Found->FileType : OtherType;
}

void ParseMetaRefresh(const String& Content, int32_t& Delay, String& Url) {
    const String DelayText = Content.substr(0, Content.find(L';'));
    Url.clear();
    if (!TryStrToInt(DelayText, Delay)) Delay = -1;
    // A negative delay leaves Url empty, even when the content names an address.
    if (Delay < 0) return;
    if (Delay == 0) Delay = 1;
    const size_t At = LowerCase(Content).find(L"url=");
    // The position comes from the lowered copy but cuts the original, so the address keeps its
    // case: "5;URL=A.htm" gives "A.htm".
    if (At != String::npos) Url = Content.substr(At + 4);
}
