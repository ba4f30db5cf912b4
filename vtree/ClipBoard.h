// The process-wide registry of the clipboard formats the tree classes can
// render: each format's description, the tree class that renders it, its
// priority (lower first) and the FORMATETC it is offered under.
#pragma once

#include "vtree/Types.h"

class TClipboardFormats;

// A tree class, as the test whether a tree is of it (or of a descendant).
using TVirtualTreeClass = bool (*)(const TBaseVirtualTree* Tree);
template <class T>
bool IsTreeOf(const TBaseVirtualTree* Tree) {
    return dynamic_cast<const T*>(Tree) != nullptr;
}

class TClipboardFormatListEntry : public TObject {
public:
    String Description;
    TVirtualTreeClass TreeClass = nullptr;
    uint32_t Priority = 0;
    FORMATETC FormatEtc{};
};

// One list for the whole process, sorted by priority.
class TClipboardFormatList {
public:
    static void Add(const String& FormatString, TVirtualTreeClass AClass, uint32_t Priority,
                    const FORMATETC& AFormatEtc);
    static void Clear();
    // The formats Tree's class renders that AllowedFormats enables (all of
    // them without a list), in registry order.
    static void EnumerateFormats(const TBaseVirtualTree* Tree, TFormatEtcArray& Formats,
                                 const TClipboardFormats* AllowedFormats);
    // The class the format of this description (letter case aside) was
    // registered for, nil when none; Fmt takes its id.
    static TVirtualTreeClass FindFormat(const String& FormatString, WORD& Fmt);
};

// Registers FormatString with the system and enters it for AClass; answers
// the format id.
WORD RegisterTreeClipboardFormat(const String& FormatString, TVirtualTreeClass AClass, uint32_t Priority,
                                 DWORD tymed = TYMED_HGLOBAL, DVTARGETDEVICE* ptd = nullptr,
                                 DWORD dwAspect = DVASPECT_CONTENT, LONG lindex = -1);
// Enters a format the system already has (CF_TEXT ...) under its
// description; id 0 enters nothing.
void RegisterStandardTreeFormat(WORD Format, TVirtualTreeClass AClass, uint32_t Priority);

// The tree unit's start, at the first tree's construction: OLE and the
// tree's own formats.
void InitializeTreeUnit();
extern WORD CF_VIRTUALTREE;
extern WORD CF_VTREFERENCE;
extern WORD CF_VTHEADERREFERENCE;
