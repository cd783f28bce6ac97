#pragma once

#include <QString>

// Where Member.dat and printer.ini live (AppDir): the folder given on the
// command line, else $XINGLAN_DATA_DIR, else the program's own folder when it
// holds Member.dat (a portable install), else the user's data folder.
QString ResolveDataDir(const QString& commandLineDir, const QString& environmentDir, const QString& programDir,
                       const QString& userDataDir);
