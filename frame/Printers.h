// The printer object: the system's printers, one of them chosen (the
// default one unless another is), and a print job on it.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "frame/Graphics.h"
#include "frame/SysUtils.h"

NORVANE_EXCEPTION(EPrinter, Exception);

class TPrinter : public TObject {
public:
    TPrinter() = default;
    ~TPrinter() override;
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The names of the printers the system knows now.
    std::vector<String> Printers() const;
    // The chosen printer's place among Printers; -1 with none there.
    int32_t PrinterIndex() const;
    // Chooses a printer by its place; -1 chooses the default printer.
    void SetPrinterIndex(int32_t Value);
    // The device context of the chosen printer; EPrinter when there is none.
    HDC Handle();
    // The canvas of the page being printed.
    TCanvas* Canvas();
    // The printable area in printer pixels.
    int32_t PageWidth() { return GetDeviceCaps(Handle(), HORZRES); }
    int32_t PageHeight() { return GetDeviceCaps(Handle(), VERTRES); }

    const String& Title() const { return FTitle; }
    void SetTitle(const String& Value) { FTitle = Value; }
    // A file the job is written to instead of the printer's port.
    const String& OutputFile() const { return FOutputFile; }
    void SetOutputFile(const String& Value) { FOutputFile = Value; }

    bool Printing() const { return FPrinting; }
    bool Aborted() const { return FAborted; }
    int32_t PageNumber() const { return FPageNumber; }

    // A job with its first page begun; EPrinter when one is open already
    // or the system refuses it.
    void BeginDoc();
    // Ends the page and begins the next.
    void NewPage();
    void EndDoc();
    // Throws the job away.
    void Abort();

private:
    // The name of the chosen printer, the default one when none was chosen.
    String ChosenName() const;
    void CheckPrinting(bool Value) const;
    void FreeHandle();

    String FChosen;  // empty: the default printer
    String FHandleName;
    HDC FDC = nullptr;
    std::unique_ptr<TCanvas> FCanvas;
    String FTitle, FOutputFile;
    bool FPrinting = false, FAborted = false;
    int32_t FPageNumber = 0;
};

// The program's printer object, made on first use.
TPrinter* Printer();
