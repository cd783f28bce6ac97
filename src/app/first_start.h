#pragma once

#include <QString>

class Prompter;

// The first start of the program on this machine: the data folder does not
// exist yet. Asks whether to create a new database there and creates it.
// A folder that exists is left alone even without Member.dat (a share that is
// not mounted, a file moved away): the open then says "无法链接到数据库",
// and an empty database never silently stands in for the shop's own.
// Returns false when the program cannot go on: the question was declined
// (nothing is created) or the database could not be made (the reason shown).
bool OfferNewDatabase(const QString& dataDir, Prompter& prompter);
