#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QString>

// Reads an .xlsx back with openpyxl: the sheet's name, its merged ranges
// ("A1:C1") and every row as [value, …] where numbers stay numbers.
inline QJsonObject ReadXlsx(const QString& path) {
    static const char* const script = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = [[c.value for c in row] for row in sheet.iter_rows()]
print(json.dumps({"sheets": len(book.worksheets), "name": sheet.title,
                  "merged": sorted(str(r) for r in sheet.merged_cells.ranges), "rows": rows}))
)";
    // The system's interpreter, which has the Debian openpyxl package.
    const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                  : QStringLiteral("python3");
    QProcess python;
    python.start(interpreter, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    python.waitForFinished(60000);
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}
