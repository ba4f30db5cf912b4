// Another program's tree-view item query: sends TVM_GETITEMW to the window
// given as the first argument, with the second argument (an address in that
// window's process) as the item pointer, the way any program may. The exit
// code is the answer; 2 when the window did not answer at all.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const auto Window = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(argv[1], nullptr, 16)));
    const auto Item = static_cast<LPARAM>(std::strtoull(argv[2], nullptr, 16));
    DWORD_PTR Answer = 0;
    if (!SendMessageTimeoutW(Window, TVM_GETITEMW, 0, Item, SMTO_ABORTIFHUNG, 10000, &Answer)) return 2;
    return static_cast<int>(Answer);
}
