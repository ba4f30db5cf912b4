/*
 * Lists the system's printers, opens a device context for the chosen one when first needed, and
 * runs a print job on it. The choice is kept as a name, and Handle compares it with the name its
 * context was opened for to decide between reuse and reopening. FPrinting guards the order of
 * calls: BeginDoc needs no open job, while NewPage, EndDoc and Abort need one.
 */
#include "Printers.h"

#include <winspool.h>

namespace {

// A canvas over a printer's DC, which stays the printer's.
class TPrinterCanvas : public TCanvas {
public:
    explicit TPrinterCanvas(HDC DC) { SetHandle(DC); }
    // FreeHandle deletes the context itself, so the canvas lets go of it first.
    ~TPrinterCanvas() override { SetHandle(nullptr); }
};

}  // namespace

TPrinter::~TPrinter() {
    // An open job must be aborted while its context still exists.
    if (FPrinting) Abort();
    FreeHandle();
}

std::vector<String> TPrinter::Printers() const {
    const DWORD Flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD Needed = 0, Count = 0;
    // The first call has no buffer and only reports the bytes needed; 0 means there is nothing to
    // list.
    EnumPrintersW(Flags, nullptr, 4, nullptr, 0, &Needed, &Count);
    std::vector<String> Names;
    if (Needed == 0) return Names;
    std::vector<BYTE> Buffer(Needed);
    if (!EnumPrintersW(Flags, nullptr, 4, Buffer.data(), Needed, &Needed, &Count)) return Names;
    const auto* Info = reinterpret_cast<const PRINTER_INFO_4W*>(Buffer.data());
    // The names point into Buffer, so they are copied out before it goes.
    for (DWORD I = 0; I < Count; ++I) Names.emplace_back(Info[I].pPrinterName);
    return Names;
}

String TPrinter::ChosenName() const {
    if (!FChosen.empty()) return FChosen;
    DWORD Size = 0;
    GetDefaultPrinterW(nullptr, &Size);
    if (Size == 0) return String();
    String Name(Size, L'\0');
    if (!GetDefaultPrinterW(Name.data(), &Size)) return String();
    // Size counts the terminating null, which the string must not contain.
    Name.resize(Size > 0 ? Size - 1 : 0);
    return Name;
}

int32_t TPrinter::PrinterIndex() const {
    const std::vector<String> Names = Printers();
    const String Name = ChosenName();
    for (size_t I = 0; I < Names.size(); ++I)
        if (Names[I] == Name) return static_cast<int32_t>(I);
    return -1;
}

void TPrinter::SetPrinterIndex(int32_t Value) {
    CheckPrinting(false);
    if (Value == -1) {
        FChosen.clear();
        return;
    }
    const std::vector<String> Names = Printers();
    if (Value < 0 || Value >= static_cast<int32_t>(Names.size())) throw EPrinter(L"Printer index out of range");
    // Keeping the name rather than the index means the choice survives changes in the list's
    // order.
    FChosen = Names[static_cast<size_t>(Value)];
}

HDC TPrinter::Handle() {
    const String Name = ChosenName();
    if (FDC && Name == FHandleName) return FDC;
    // Beyond this point the old context is deleted, which must not happen during a job.
    CheckPrinting(false);
    FreeHandle();
    if (Name.empty()) throw EPrinter(L"There is no default printer currently selected");
    FDC = CreateDCW(L"WINSPOOL", Name.c_str(), nullptr, nullptr);
    if (!FDC) throw EPrinter(L"Printer selected is not valid");
    FHandleName = Name;
    return FDC;
}

TCanvas* TPrinter::Canvas() {
    HDC DC = Handle();
    if (!FCanvas) FCanvas = std::make_unique<TPrinterCanvas>(DC);
    return FCanvas.get();
}

void TPrinter::FreeHandle() {
    // The canvas goes before the context it draws on.
    FCanvas.reset();
    if (FDC) DeleteDC(FDC);
    FDC = nullptr;
    FHandleName.clear();
}

// Value is the state the caller requires, and the message tells which way it was missed.
void TPrinter::CheckPrinting(bool Value) const {
    if (FPrinting != Value) throw EPrinter(Value ? L"Printing not in progress" : L"Printing in progress");
}

void TPrinter::BeginDoc() {
    CheckPrinting(false);
    HDC DC = Handle();
    DOCINFOW Info{};
    Info.cbSize = sizeof(Info);
    Info.lpszDocName = FTitle.c_str();
    Info.lpszOutput = FOutputFile.empty() ? nullptr : FOutputFile.c_str();
    if (StartDocW(DC, &Info) <= 0) throw EPrinter(L"Printer is not currently printing");
    // Set only once StartDocW has succeeded, so a refused job leaves the printer free for another
    // try.
    FPrinting = true;
    FAborted = false;
    FPageNumber = 1;
    StartPage(DC);
}

void TPrinter::NewPage() {
    CheckPrinting(true);
    Canvas()->Refresh();
    EndPage(FDC);
    StartPage(FDC);
    ++FPageNumber;
}

void TPrinter::EndDoc() {
    CheckPrinting(true);
    Canvas()->Refresh();
    EndPage(FDC);
    ::EndDoc(FDC);
    FPrinting = false;
    FPageNumber = 0;
}

void TPrinter::Abort() {
    CheckPrinting(true);
    Canvas()->Refresh();
    AbortDoc(FDC);
    FPrinting = false;
    // Stays true until the next BeginDoc, so callers can tell an aborted job from a finished one.
    FAborted = true;
    FPageNumber = 0;
}

TPrinter* Printer() {
    static TPrinter Instance;
    return &Instance;
}
