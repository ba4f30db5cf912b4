/*
 * Resets the list, and walks towards entry 0 across neighbours sharing one Url.
 */
#include "html/viewer/History.h"

void THistory::Clear() {
    FIndex = 0;
    FHistory.Clear();
}

int32_t THistory::FirstOfRun(const String& Url, int32_t Index) const {
    int32_t J = Index;
    while (J > 0 && FHistory.Items(J - 1)->Url == Url) --J;
    return J;
}
