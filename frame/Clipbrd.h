// The system clipboard's text.
#pragma once

#include "System.h"

class TClipboard {
public:
    // The Unicode text on the clipboard; empty when it holds none.
    String AsText();
    // Replaces the clipboard's content with Value as Unicode text, which the
    // system also offers as plain text in its code page. Exception while
    // another window has the clipboard open, or when it takes no text.
    void SetAsText(const String& Value);
};

// The one clipboard object.
TClipboard* Clipboard();
