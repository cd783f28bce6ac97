// xinglan-gen: writes a Member.dat the size of a shop's years of business,
// for the benchmarks and for trying the program on a realistic database.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include "bench/generator.h"
#include "bench/jet_shop.h"

namespace {

// Reads an optional whole-number option into *value; an absent option leaves the default untouched
// and counts as success, while a present one that is not a whole number makes the call return
// false.
bool readCount(const QCommandLineParser& parser, const QString& name, int* value) {
    if (!parser.isSet(name)) return true;
    bool ok = false;
    *value = parser.value(name).toInt(&ok);
    return ok;
}

}  // namespace

// Exits with 2 for bad or missing options, 1 when a file is in the way or writing fails, and 0
// after printing what was written.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("xinglan-gen"));
    QTextStream out(stdout), err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a member database of the chosen size."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("members"), QStringLiteral("Number of members (default 100000)."),
         QStringLiteral("n")},
        {QStringLiteral("sales"), QStringLiteral("Number of sales (default 1000000)."), QStringLiteral("n")},
        {QStringLiteral("years"), QStringLiteral("Years of business (default 5)."), QStringLiteral("n")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the random data (default 20111228)."),
         QStringLiteral("n")},
        {QStringLiteral("end-date"), QStringLiteral("Last day of business, yyyy-MM-dd (default today)."),
         QStringLiteral("date")},
        {QStringLiteral("out"), QStringLiteral("Folder of the new Member.dat."), QStringLiteral("dir")},
        {QStringLiteral("jet"),
         QStringLiteral("Also write the same shop as the old program's Jet 4 Member.dat, to this file."),
         QStringLiteral("file")},
        {QStringLiteral("force"), QStringLiteral("Replace an existing Member.dat or Jet file.")},
    });
    parser.process(app);

    GeneratorOptions options;
    // The three counts are read in turn, and the && chain stops at the first one that fails to
    // parse.
    bool ok = readCount(parser, QStringLiteral("members"), &options.members) &&
              readCount(parser, QStringLiteral("sales"), &options.sales) &&
              readCount(parser, QStringLiteral("years"), &options.years);
    if (parser.isSet(QStringLiteral("seed")))
        options.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
    if (parser.isSet(QStringLiteral("end-date"))) {
        options.lastDay = QDate::fromString(parser.value(QStringLiteral("end-date")), Qt::ISODate);
        ok = ok && options.lastDay.isValid();
    }
    const bool force = parser.isSet(QStringLiteral("force"));
    const QString jetFile = parser.value(QStringLiteral("jet"));
    // At least one of --out and --jet must be given; with --jet alone the database is generated
    // into the scratch folder below.
    if (!ok || (!parser.isSet(QStringLiteral("out")) && jetFile.isEmpty())) {
        err << "xinglan-gen: bad or missing option (--out, --jet or both)\n\n" << parser.helpText();
        return 2;
    }
    // An existing Jet file is refused before the long generation starts; the Member.dat itself is
    // checked inside GenerateDatabase, which takes force as its overwrite flag.
    if (!jetFile.isEmpty() && QFileInfo::exists(jetFile) && !force) {
        err << "xinglan-gen: " << jetFile << " exists (--force replaces it)\n";
        return 1;
    }

    // The Jet file is copied from the generated database: with --jet alone
    // that database is made in a scratch folder.
    QTemporaryDir scratch;
    const QString dir =
        parser.isSet(QStringLiteral("out")) ? parser.value(QStringLiteral("out")) : scratch.path();
    const QString memberDat = QDir(dir).absoluteFilePath(QStringLiteral("Member.dat"));
    // Both paths are absolute here, so --jet naming the very Member.dat being generated is caught
    // even when it is spelled differently; the copy's source and target would otherwise be one
    // file.
    if (!jetFile.isEmpty() && QFileInfo(jetFile).absoluteFilePath() == memberDat) {
        err << "xinglan-gen: --jet names the Member.dat that --out writes\n";
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    GeneratorCounts counts;
    // GenerateDatabase fills in today for an unset end date, and it only writes counts when it
    // succeeds.
    Outcome outcome = GenerateDatabase(dir, options, force, &counts);
    const qint64 generated = timer.elapsed();
    // The Jet copy runs only after a successful generation, so the single outcome reports the
    // first failure of either step.
    if (outcome && !jetFile.isEmpty()) outcome = WriteJetShop(memberDat, jetFile);
    if (!outcome) {
        err << "xinglan-gen: " << outcome.displayText() << '\n';
        return 1;
    }
    out << "members " << counts.members << " (discount " << counts.discountCards << ", stored-value "
        << counts.storedValueCards << ", count " << counts.countCards << ")\n"
        << "sales " << counts.sales << ", lines " << counts.saleLines << ", commissions "
        << counts.commissions << "\npayments " << counts.payments << ", reminders " << counts.reminders
        << ", exchanges " << counts.exchanges << ", goods " << counts.goods << '\n'
        << "written in " << QString::number(generated / 1000.0, 'f', 1) << " s\n";
    // The Jet time is what the timer gained after generation ended, e.g. 95000 ms elapsed with
    // 80000 generated prints 15.0 s; the size divided by 1048576 prints megabytes.
    if (!jetFile.isEmpty()) {
        out << "Jet file " << jetFile << ": "
            << QString::number(QFileInfo(jetFile).size() / 1048576.0, 'f', 1) << " MB, written in "
            << QString::number((timer.elapsed() - generated) / 1000.0, 'f', 1) << " s\n";
    }
    return 0;
}
