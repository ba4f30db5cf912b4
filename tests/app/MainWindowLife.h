// Fixtures of the in-process application tests: the data module alone, and
// the settings window made on a temporary settings file.
#pragma once

#include <gtest/gtest.h>

#include "app/DM.h"
#include "app/MainWindow.h"
#include "app/MouseHook.h"
#include "app/Startup.h"
#include "tests/support/TempFolder.h"

// The data module the overlays draw their icons and flags from.
class Overlays : public testing::Test {
protected:
    void SetUp() override { DM = &Module; }
    void TearDown() override { DM = nullptr; }

    TDM Module{nullptr};
};

// The settings window made in process on a temporary settings file.
class MainWindowLife : public Overlays {
protected:
    void SetUp() override {
        Overlays::SetUp();
        SettingsFile = Folder.Path(L"settings.json");
        // The passes read the layout of the window in the foreground; a
        // session may start without one.
        UsersWindow.Show();
        SetForegroundWindow(UsersWindow.Handle());
        Main = new TfMain(nullptr);
        Main->AfterConstruction();
    }
    void TearDown() override {
        FreeAndNil(Main);
        SettingsFile.clear();
        Overlays::TearDown();
    }

    bool Attached() const { return Application->OnIdle && MouseHook && Main->TrayIcon->Visible(); }
    bool Detached() const { return !Application->OnIdle && !MouseHook && !Main->TrayIcon->Visible(); }

    TTempFolder Folder;
    TForm UsersWindow{nullptr};  // the window the user types into
    TfMain* Main = nullptr;
};
