// shot OUT.bmp [--close-class CLASSNAME]
//
// Saves the screen as Windows programs see it (the screen DC, layered and
// topmost windows included, unlike the X framebuffer under Xvfb) to a 32bpp
// BMP, then optionally posts WM_CLOSE to every top-level window of a class.
// Exit code 0 on success, 1 on failure, 2 on bad usage.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>

namespace {

int Fail(const wchar_t* what) {
    std::fwprintf(stderr, L"shot: %ls failed (error %lu)\n", what, GetLastError());
    return 1;
}

// Releases the GDI objects of one capture in reverse order of creation.
struct Capture {
    HDC screen = nullptr;
    HDC memory = nullptr;
    HBITMAP dib = nullptr;
    HGDIOBJ previous = nullptr;
    void* bits = nullptr;
    int width = 0;
    int height = 0;

    Capture() = default;
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    ~Capture() {
        if (previous) SelectObject(memory, previous);
        if (dib) DeleteObject(dib);
        if (memory) DeleteDC(memory);
        if (screen) ReleaseDC(nullptr, screen);
    }
};

bool WriteAll(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

int SaveScreen(const wchar_t* path) {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    Capture cap;
    cap.width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    cap.height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (cap.width <= 0 || cap.height <= 0) return Fail(L"GetSystemMetrics");

    cap.screen = GetDC(nullptr);
    if (!cap.screen) return Fail(L"GetDC");
    cap.memory = CreateCompatibleDC(cap.screen);
    if (!cap.memory) return Fail(L"CreateCompatibleDC");

    // Top-down (negative height), so rows are written in screen order.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = cap.width;
    info.bmiHeader.biHeight = -cap.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    cap.dib = CreateDIBSection(cap.screen, &info, DIB_RGB_COLORS, &cap.bits, nullptr, 0);
    if (!cap.dib) return Fail(L"CreateDIBSection");
    cap.previous = SelectObject(cap.memory, cap.dib);

    if (!BitBlt(cap.memory, 0, 0, cap.width, cap.height, cap.screen, left, top, SRCCOPY | CAPTUREBLT))
        return Fail(L"BitBlt");
    GdiFlush();

    // GDI leaves the alpha byte 0, which viewers take for "transparent".
    const size_t pixels = static_cast<size_t>(cap.width) * static_cast<size_t>(cap.height);
    auto* px = static_cast<uint32_t*>(cap.bits);
    for (size_t i = 0; i < pixels; ++i) px[i] |= 0xFF000000u;

    const DWORD imageSize = static_cast<DWORD>(pixels * 4);
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;  // "BM"
    header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    header.bfSize = header.bfOffBits + imageSize;
    info.bmiHeader.biSizeImage = imageSize;

    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail(L"CreateFileW");
    const bool ok = WriteAll(file, &header, sizeof header) && WriteAll(file, &info.bmiHeader, sizeof info.bmiHeader) &&
                    WriteAll(file, cap.bits, imageSize);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok) {
        SetLastError(error);
        DeleteFileW(path);
        return Fail(L"WriteFile");
    }
    std::wprintf(L"shot: wrote %ls (%dx%d)\n", path, cap.width, cap.height);
    return 0;
}

struct CloseRequest {
    const wchar_t* className;
    int posted;
};

BOOL CALLBACK CloseIfClass(HWND hwnd, LPARAM param) {
    auto* request = reinterpret_cast<CloseRequest*>(param);
    wchar_t name[256];
    // Window class names compare without regard to case.
    if (GetClassNameW(hwnd, name, 256) > 0 &&
        CompareStringOrdinal(name, -1, request->className, -1, TRUE) == CSTR_EQUAL &&
        PostMessageW(hwnd, WM_CLOSE, 0, 0))
        ++request->posted;
    return TRUE;
}

int Usage() {
    std::fwprintf(stderr, L"usage: shot OUT.bmp [--close-class CLASSNAME]\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const wchar_t* out = nullptr;
    const wchar_t* closeClass = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::wcscmp(argv[i], L"--close-class") == 0) {
            if (++i == argc) return Usage();
            closeClass = argv[i];
        } else if (!out && argv[i][0] != L'-') {
            out = argv[i];
        } else {
            return Usage();
        }
    }
    if (!out) return Usage();

    // Physical pixels on a scaled Windows desktop, too.
    SetProcessDPIAware();
    if (const int rc = SaveScreen(out)) return rc;

    if (closeClass) {
        CloseRequest request{closeClass, 0};
        EnumWindows(CloseIfClass, reinterpret_cast<LPARAM>(&request));
        std::wprintf(L"shot: posted WM_CLOSE to %d window(s) of class %ls\n", request.posted, closeClass);
    }
    return 0;
}
