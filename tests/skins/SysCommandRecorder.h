// Keeps the system commands a form receives, in place of carrying them out
// (the system's sizing and moving loops would wait for the mouse).
#pragma once

#include <vector>

#include "frame/Forms.h"
#include "frame/WindowProcs.h"

class TSysCommandRecorder {
public:
    explicit TSysCommandRecorder(TCustomForm* AForm) : FForm(AForm) {
        FOld = ReplaceWindowProc(FForm, [this](TMessage& Message) {
            if (Message.Msg == WM_SYSCOMMAND)
                Commands.push_back(Message.WParam);
            else
                FOld(Message);
        });
    }
    ~TSysCommandRecorder() { ReplaceWindowProc(FForm, FOld); }
    TSysCommandRecorder(const TSysCommandRecorder&) = delete;
    TSysCommandRecorder& operator=(const TSysCommandRecorder&) = delete;

    std::vector<WPARAM> Commands;

private:
    TCustomForm* FForm;
    TWndMethod FOld;
};
