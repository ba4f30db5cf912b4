#include "Resamplers.h"

void PremultiplyPixelRow(const TColor32* Src, PColor32 Dst, int32_t Count) {
    for (int32_t I = 0; I < Count; ++I) {
        const TARGB C = TARGB::Of(Src[I]);
        if (C.A == 0) {
            Dst[I] = 0;
        } else if (C.A == 255) {
            if (Dst != Src) Dst[I] = Src[I];
        } else {
            const auto& Scale = ByteProductTable[C.A];
            Dst[I] = TARGB{Scale[C.B], Scale[C.G], Scale[C.R], C.A}.Color();
        }
    }
}
