// The phrase elements whose handling is only to push their properties at
// the start tag and pop them at the end tag, inside and outside PRE.
#pragma once

#include "html/parser/ReadHTML.h"

inline const TElemSymbSet PlainInlineStarts = SymbolRange(BSy, TTSy) | SymbolRange(EmSy, DfnSy) |
                                              SymbolRange(DelSy, TimeSy) | TElemSymbSet{SpanSy, LabelSy, ButtonSy};
// With the FONT end tag, which closes a BASEFONT too.
inline const TElemSymbSet PlainInlineEnds = SymbolRange(FontEndSy, TTEndSy) | SymbolRange(EmEndSy, DfnEndSy) |
                                            SymbolRange(DelEndSy, TimeEndSy) |
                                            TElemSymbSet{SpanEndSy, LabelEndSy, ButtonEndSy};
