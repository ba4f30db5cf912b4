/*
 * Loads no font family, so the call changes nothing here.
 */
#include "svg/TextFamilies.h"

void LoadSvgTextFamilies() {}
