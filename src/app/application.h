#pragma once

// The whole program: command line, the database, the main window and the
// event loop. Returns the process exit code.
int RunApplication(int argc, char** argv);
