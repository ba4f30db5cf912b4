/*
 * Holds the bytes of a request, makes new requests and sorts names: an extension gives the
 * document kind, a "res:" URL the resource name. CreateUrlDoc copies its arguments into a new
 * request without loading anything.
 */
#include "UrlConn.h"

TStream* ThtUrlDoc::Stream() {
    if (!FStream) FStream = std::make_unique<TMemoryStream>();
    return FStream.get();
}

void ThtUrlDoc::SetStream(TStream* Value) {
    // Setting the stream already held must change nothing: reset would free it and keep the
    // dangling pointer.
    if (Value != FStream.get()) FStream.reset(Value);
}

ThtUrlDoc* ThtConnection::CreateUrlDoc(bool PostIt, const String& URL, const String& Query, const String& QueryEncType,
                                       const String& Referer) {
    auto* Doc = new ThtUrlDoc;
    Doc->SetPostIt(PostIt);
    Doc->SetUrl(URL);
    Doc->SetQuery(Query);
    Doc->SetQueryEncType(QueryEncType);
    Doc->SetReferer(Referer);
    return Doc;
}

bool ThtConnection::IsProcessing(const ThtConnection* Connection) {
    return Connection && Connection->FDoc && Connection->FDoc->Status() == ucsInProgress;
}

ThtDocType DocTypeOfExtension(const String& Extension) {
    struct TExtensionList {
        const wchar_t* Extensions;
        ThtDocType DocType;
    };
    static constexpr TExtensionList Lists[] = {
        {L",htm,html,css,php,asp,shtml,", HTMLType},
        {L",xht,xhtml,", XHtmlType},
        {L",gif,tiff,tif,jpg,jpeg,png,bmp,rle,dib,jpe,jfif,emf,wmf,", ImgType},
        {L",txt,ini,sql,", TextType},
    };
    // Whole entries only: "tm" is not found inside ",htm,".
    const String Entry = L"," + LowerCase(Extension) + L",";
    // An empty extension becomes ",,", which no list holds, so it ends as OtherType.
    for (const TExtensionList& List : Lists)
        if (String(List.Extensions).find(Entry) != String::npos) return List.DocType;
    return OtherType;
}

String ResourceNameOfUrl(const String& URL) {
    String Name = URL;
    TakeUrlQuery(Name);
    if (const size_t Scheme = LowerCase(Name).find(L"res://"); Scheme != String::npos) {
        Name.erase(Scheme, 6);
        if (!Name.empty() && Name[0] == L'/') Name.erase(0, 1);
    }
    return Name;
}
