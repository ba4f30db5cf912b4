// What the viewer's loading needs apart from the control: the kind of
// document a file name stands for and the errors a load raises.
#pragma once

#include "frame/SysUtils.h"
#include "html/input/URLSubs.h"

NORVANE_EXCEPTION(EhtException, Exception);
// A file or resource to load is not there.
NORVANE_EXCEPTION(EhtLoadError, EhtException);

// The kind of document a file of this name holds, by its extension (any
// case); OtherType for an extension the viewer does not know.
ThtDocType FileTypeOfName(const String& Name);

// A refresh META's content, "seconds" or "seconds;url=address". Delay:
// the seconds, 0 read as 1; -1 when the text before the ";" is no 32-bit
// whole number. Url: what follows "url=" (in any case), in its own case;
// empty without one.
void ParseMetaRefresh(const String& Content, int32_t& Delay, String& Url);
