// The events the viewer hands on to its document: picture requests, name
// expansion, form controls and embedded panels.
#pragma once

#include <functional>

#include "frame/Classes.h"
#include "frame/Types.h"
#include "html/input/HSLUtils.h"

class TBitmap;
class ThvPanel;

// SRC's picture as a bitmap and its transparent colour; Bitmap stays
// nullptr when the handler has none.
using TGetBitmapEvent = std::function<void(TObject* Sender, const String& SRC, TBitmap*& Bitmap, TColor& Color)>;
// SRC's picture as a stream; Stream stays nullptr when the handler has none.
using TGetImageEvent = std::function<void(TObject* Sender, const String& SRC, TStream*& Stream)>;
// The full name of a linked resource's SRC.
using TExpandNameEvent = std::function<void(TObject* Sender, const String& SRC, String& Result)>;
// A form control's blur, change or focus, with the attribute's script.
using ThtObjectEvent = std::function<void(TObject* Sender, TObject* Obj, const String& Attribute)>;
using TObjectClickEvent = std::function<void(TObject* Sender, TObject* Obj, const String& OnClick)>;
// A file input's browse button: S is the chosen name.
using TFileBrowseEvent = std::function<void(TObject* Sender, TObject* Obj, String& S)>;
// A form's submission with its name=value results.
using TFormSubmitEvent = std::function<void(TObject* Sender, const String& Action, const String& Target,
                                            const String& EncType, const String& Method, TStringList* Results)>;
using TPanelCreateEvent = std::function<void(TObject* Sender, const String& AName, const String& AType,
                                             const String& SRC, ThvPanel* Panel)>;
using TPanelDestroyEvent = std::function<void(TObject* Sender, ThvPanel* Panel)>;
using TPanelPrintEvent = std::function<void(TObject* Sender, ThvPanel* Panel, const TBitmap* Bitmap)>;
// A link drawn while printing: the page, its target and where it lies.
using TLinkDrawnEvent = std::function<void(TObject* Sender, int32_t Page, const String& Url, const String& Target,
                                           const TRect& ARect)>;
