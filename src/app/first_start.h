#pragma once

#include <QString>

#include <memory>

#include "db/jet_import.h"

class Outcome;
class Prompter;
class TDataModule5;
class QMessageBox;

// What the operator chose at the first start.
enum class FirstStartChoice { NewDatabase, ImportOld, Quit };

// The first start's own questions: a window in the program, a script in the
// tests.
class FirstStartAsker {
public:
    virtual ~FirstStartAsker() = default;
    // A new empty database, the old program's data, or neither.
    virtual FirstStartChoice choose(const QString& folder) = 0;
    // The old Member.dat to bring over; empty when none was chosen.
    virtual QString oldFile() = 0;
    // Shows how far the import has come; false once the operator cancelled.
    virtual bool progress(const ImportStep& step) = 0;
    // The import is over, done or not: its progress goes away.
    virtual void importEnded() = 0;
    // What a successful import brought over and checked, old beside new.
    virtual void showSummary(const QString& summary) = 0;
};

// The first start of the program on this machine: the data folder does not
// exist yet. Offers a new database there, or to bring over the old program's
// Member.dat, and makes it. A folder that exists is left alone even without
// Member.dat (a share that is not mounted, a file moved away): the open then
// says "无法链接到数据库", and an empty database never silently stands in
// for the shop's own. A failed or cancelled import leaves no folder and
// offers the choice again.
// Returns false when the program cannot go on: the operator chose to quit
// (nothing is created) or the database could not be made (the reason shown).
bool OfferNewDatabase(const QString& dataDir, Prompter& prompter, FirstStartAsker& asker);

// The box shown when the database cannot be opened at start-up, caption
// "错误". For a file: "无法链接到数据库", with the file it looked for and why
// (missing, not a member database, the driver's reason) in the detail text,
// as a start from the menu shows no terminal. A file written by a newer
// program is refused in its own words with the error icon. For a server:
// the server's address (as shown) and the reason.
std::unique_ptr<QMessageBox> DatabaseFailureBox(const TDataModule5& db, const Outcome& failure,
                                                const QString& serverAddress = {});
