#pragma once

#include <QString>

// Where Member.dat and printer.ini live (AppDir): the folder given on the
// command line, else $XINGLAN_DATA_DIR, else the program's own folder when it
// holds Member.dat (a portable install), else the user's data folder.
QString ResolveDataDir(const QString& commandLineDir, const QString& environmentDir, const QString& programDir,
                       const QString& userDataDir);

// Makes the data folder (and the folders above it) when it is not there yet.
// The folder holds members' phone and identity numbers: made by the program
// it is its owner's alone (0700), whichever way it is made (the first start,
// --init-db, a till on a server keeping its printer.ini). A folder that is
// there already keeps the rights the shop gave it. False when it cannot be
// made.
bool MakeDataFolder(const QString& dir);
