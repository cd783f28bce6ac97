#pragma once

class QApplication;

// The whole program: command line, the database, the main window and the
// event loop. Returns the process exit code.
int RunApplication(int argc, char** argv);

// Name, version and language of the program. It speaks Chinese whatever the
// system's language: dates, calendars and Qt's own buttons and dialogs are
// zh_CN. No application display name is set, so the platform never appends
// one to the window titles: they read exactly as their captions.
void SetUpApplication(QApplication& app);

// The program's icon on every window, from the icon theme (an installed copy
// brings it; a build tree has none). Set once the first window that needs it
// is built, not at start: the first look-up reads the whole icon theme.
void SetProgramIcon();
