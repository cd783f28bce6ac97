// xinglan-gen: writes a Member.dat the size of a shop's years of business,
// for the benchmarks and for trying the program on a realistic database.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include "bench/generator.h"

namespace {

bool readCount(const QCommandLineParser& parser, const QString& name, int* value) {
    if (!parser.isSet(name)) return true;
    bool ok = false;
    *value = parser.value(name).toInt(&ok);
    return ok;
}

}  // namespace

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
        {QStringLiteral("out"), QStringLiteral("Folder of the new Member.dat (required)."),
         QStringLiteral("dir")},
        {QStringLiteral("force"), QStringLiteral("Replace an existing Member.dat.")},
    });
    parser.process(app);

    GeneratorOptions options;
    bool ok = readCount(parser, QStringLiteral("members"), &options.members) &&
              readCount(parser, QStringLiteral("sales"), &options.sales) &&
              readCount(parser, QStringLiteral("years"), &options.years);
    if (parser.isSet(QStringLiteral("seed")))
        options.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
    if (parser.isSet(QStringLiteral("end-date"))) {
        options.lastDay = QDate::fromString(parser.value(QStringLiteral("end-date")), Qt::ISODate);
        ok = ok && options.lastDay.isValid();
    }
    if (!ok || !parser.isSet(QStringLiteral("out"))) {
        err << "xinglan-gen: bad or missing option\n\n" << parser.helpText();
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    GeneratorCounts counts;
    const Outcome outcome = GenerateDatabase(parser.value(QStringLiteral("out")), options,
                                             parser.isSet(QStringLiteral("force")), &counts);
    if (!outcome) {
        err << "xinglan-gen: " << outcome.displayText() << '\n';
        return 1;
    }
    out << "members " << counts.members << " (discount " << counts.discountCards << ", stored-value "
        << counts.storedValueCards << ", count " << counts.countCards << ")\n"
        << "sales " << counts.sales << ", lines " << counts.saleLines << ", commissions "
        << counts.commissions << "\npayments " << counts.payments << ", reminders " << counts.reminders
        << ", exchanges " << counts.exchanges << ", goods " << counts.goods << '\n'
        << "written in " << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " s\n";
    return 0;
}
