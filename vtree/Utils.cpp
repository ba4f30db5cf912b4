#include "vtree/Utils.h"

#include <windows.h>

bool HighContrastActive() {
    HIGHCONTRASTW Contrast{};
    Contrast.cbSize = sizeof(Contrast);
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(Contrast), &Contrast, 0) &&
           (Contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}
