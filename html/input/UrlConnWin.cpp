// The resource connection: documents and images found among a module's
// resources.
#include <windows.h>

#include "UrlConn.h"
#include "frame/ResourceStream.h"

namespace {

// The resource type documents of DocType are stored as; images go by their
// extension ("PNG"). Other kinds have the empty type, which no resource has.
String ResourceTypeOf(const String& ResourceName, ThtDocType DocType) {
    switch (DocType) {
    case HTMLType:
    case XHtmlType:
        return L"HTML";
    case TextType:
        return L"TEXT";
    case ImgType:
        return UpperCase(UrlFileExtension(ResourceName));
    default:
        return String();
    }
}

}  // namespace

TStream* ThtResourceConnection::CreateResourceStream(void* Instance, const String& ResourceName, ThtDocType DocType) {
    const auto Module = static_cast<HINSTANCE>(Instance);
    const String ResType = ResourceTypeOf(ResourceName, DocType);
    String Name = ResourceName;
    if (!FindResourceW(Module, Name.c_str(), ResType.c_str())) {
        // "about.html" may be stored as "about". The lookup ignores case, so
        // the extension is looked for in the same case as the name.
        const size_t Dot = LowerCase(Name).find(L"." + LowerCase(UrlFileExtension(Name)));
        if (Dot == String::npos) return nullptr;
        Name.erase(Dot);
        if (!FindResourceW(Module, Name.c_str(), ResType.c_str())) return nullptr;
    }
    return new TResourceStream(Module, Name, ResType.c_str());
}

void ThtResourceConnection::LoadDoc(ThtUrlDoc* Doc) {
    const String Name = ResourceNameOfUrl(Doc->Url());
    Doc->SetDocType(DocTypeOfExtension(UrlFileExtension(Name)));
    Doc->SetStream(CreateResourceStream(GetModuleHandleW(nullptr), Name, Doc->DocType()));
}
