// The document's style elements in the frame's terms and back.
#pragma once

#include "frame/Controls.h"
#include "html/layout/StyleElements.h"

// Each element is mapped by name, not by casting the set's bits, so the two enums may order their
// members differently.
inline TStyleElements ControlStyleElements(ThtStyleElements Elements) {
    TStyleElements Result;
    if (Elements.Contains(htseFont)) Result.Include(seFont);
    if (Elements.Contains(htseClient)) Result.Include(seClient);
    if (Elements.Contains(htseBorder)) Result.Include(seBorder);
    return Result;
}

// The reverse mapping. Both functions need a new line whenever either enum gains an element that
// the other shares.
inline ThtStyleElements DocumentStyleElements(TStyleElements Elements) {
    ThtStyleElements Result;
    if (Elements.Contains(seFont)) Result.Include(htseFont);
    if (Elements.Contains(seClient)) Result.Include(htseClient);
    if (Elements.Contains(seBorder)) Result.Include(htseBorder);
    return Result;
}
