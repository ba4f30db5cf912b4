#include "DM.h"

TDM* DM = nullptr;
