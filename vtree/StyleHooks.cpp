#include "vtree/StyleHooks.h"

TTreeStyleServicesHook TreeStyleServicesHook;

TCustomStyleServices* GetTreeStyleServices(TControl* Control) {
    if (TreeStyleServicesHook) return TreeStyleServicesHook(Control);
    return StyleServices();
}
