#pragma once

#include <QString>

#include <memory>

class Outcome;
class Prompter;
class TDataModule5;
class QMessageBox;

// The first start of the program on this machine: the data folder does not
// exist yet. Asks whether to create a new database there and creates it.
// A folder that exists is left alone even without Member.dat (a share that is
// not mounted, a file moved away): the open then says "无法链接到数据库",
// and an empty database never silently stands in for the shop's own.
// Returns false when the program cannot go on: the question was declined
// (nothing is created) or the database could not be made (the reason shown).
bool OfferNewDatabase(const QString& dataDir, Prompter& prompter);

// The box shown when the database cannot be opened at start-up, caption
// "错误". For a file: "无法链接到数据库", with the file it looked for and why
// (missing, not a member database, the driver's reason) in the detail text,
// as a start from the menu shows no terminal. A file written by a newer
// program is refused in its own words with the error icon. For a server:
// the server's address (as shown) and the reason.
std::unique_ptr<QMessageBox> DatabaseFailureBox(const TDataModule5& db, const Outcome& failure,
                                                const QString& serverAddress = {});
