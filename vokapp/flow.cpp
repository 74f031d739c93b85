/*
 * Runs the form: MyExitProc goes in front of the saved exit procedure, the screen starts dark with
 * the cursor hidden, and the logo waits for a key. Each pass loads, fades in and edits page 1,
 * then page 2; only Page2 returning true ends the loop, and WriteApplication follows.
 */
#include "vokapp/flow.hpp"

#include "apputils/apputils.hpp"
#include "console/crt.hpp"
#include "vokapp/appfile.hpp"
#include "vokapp/globals.hpp"
#include "vokapp/pages.hpp"
#include "vokapp/screens/loadansi.hpp"
#include "vokapp/waitkey.hpp"

namespace vokapp {

using namespace apputils;
using namespace console;

void FadeScreenIn() {
    for (I = 0;; ++I) {
        SetInten(I);
        Delay(x);
        if (I == 63) break;
    }
}

void FadeScreenOut() {
    for (I = 63;; --I) {
        SetInten(I);
        Delay(x);
        if (I == 0) break;
    }
}

void MyExitProc() {
    // Put back first, so the rest of the exit chain runs after this one.
    rtl::ExitProc = ExitSave;
    TextColor(7);
    TextBackground(0);
    if (rtl::ExitCode != 0) ClrScr();
    SetInten(63);
    curson(Curs);
    SetBlinkEGAVGA(true);
    TextColor(7);
    TextBackground(0);
    rtl::Halt(rtl::ExitCode);  // a normal stop: the rest of the chain runs, no error text
}

void ProgramMain() {
    ExitSave = rtl::ExitProc;
    rtl::ExitProc = &MyExitProc;
    TextMode(3);
    for (I = 0; I <= 63; ++I) GetCol(I, col[I].r, col[I].g, col[I].b);
    SetInten(0);
    SetBlinkEGAVGA(false);
    Curs = cursoff();

    LoadAnsi(1);
    FadeScreenIn();
    Waitkey();
    // A zero from ReadKey is followed by a second code, read here so it cannot reach the first
    // page.
    if (ReadKey() == 0) ReadKey();
    FadeScreenOut();

    for (;;) {
        LoadAnsi(2);
        FadeScreenIn();
        curson(Curs);
        Page1();
        cursoff();
        FadeScreenOut();

        LoadAnsi(3);
        FadeScreenIn();
        curson(Curs);
        if (Page2()) break;
        cursoff();
        FadeScreenOut();
    }
    cursoff();
    FadeScreenOut();

    SetBlinkEGAVGA(true);
    TextColor(7);
    TextBackground(0);
    ClrScr();
    WriteApplication();
}

void run_dos_program() {
    reset_globals();
    apputils::col = {};
    rtl::run_program([] {
        console::Init();
        ProgramMain();
    });
}

} // namespace vokapp
