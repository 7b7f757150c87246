#pragma once

/** On a bare X server (a private Xvfb) no window manager has created the atoms that the
    framework's windows ask for, and the first window fails with BadAtom. This makes them and
    holds a connection open, so that the server keeps them for the rest of the run. On a desktop
    it changes nothing. */
void provideDesktopAtoms();
