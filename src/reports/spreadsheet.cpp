#include "reports/spreadsheet.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>

#include "core/formatting.h"
#include "core/lazy_library.h"

namespace {

// The workbook writer, loaded with the first export (see LazyLibrary): it
// brings the compression and the cryptography libraries with it.
#define XINGLAN_XLSX_FUNCTIONS(X)                                                                           \
    X(format_set_align) X(lxw_strerror) X(workbook_add_format) X(workbook_add_worksheet) X(workbook_close) \
    X(workbook_new_opt) X(worksheet_merge_range) X(worksheet_write_number) X(worksheet_write_string)

struct LibXlsx {
    XINGLAN_XLSX_FUNCTIONS(XINGLAN_LAZY_POINTER)
};

const LibXlsx* loadXlsx(QString* error) {
    return LoadLazyApi<LibXlsx>(
        "libxlsxwriter.so.4",
        [](LazyLibrary& library, LibXlsx& api) { XINGLAN_XLSX_FUNCTIONS(XINGLAN_LAZY_RESOLVE) }, error);
}

struct WorkbookCloser {
    const LibXlsx* api;
    void operator()(lxw_workbook* workbook) const {
        if (workbook) api->workbook_close(workbook);
    }
};

// Sheet names are at most 31 characters and never hold []:*?/\ .
QString sheetName(const QString& title) {
    QString name = title;
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c)) c = QLatin1Char('_');
    name = name.left(31).trimmed();
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

QByteArray utf8(const QString& text) { return text.toUtf8(); }

class SheetWriter {
public:
    SheetWriter(const LibXlsx& api, lxw_worksheet* sheet, lxw_format* centred)
        : m_api(api), m_sheet(sheet), m_centred(centred) {}

    void text(int row, int column, const QString& value, lxw_format* format = nullptr) {
        if (value.isEmpty() && !format) return;
        check(m_api.worksheet_write_string(m_sheet, row, column, utf8(value).constData(), format));
    }
    void number(int row, int column, double value) {
        check(m_api.worksheet_write_number(m_sheet, row, column, value, nullptr));
    }
    // A merged, centred cell; a single cell is only centred.
    void merged(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString& value) {
        if (firstRow == lastRow && firstColumn == lastColumn) {
            text(firstRow, firstColumn, value, m_centred);
            return;
        }
        check(m_api.worksheet_merge_range(m_sheet, firstRow, firstColumn, lastRow, lastColumn,
                                          utf8(value).constData(), m_centred));
    }
    lxw_error error() const { return m_error; }

private:
    void check(lxw_error error) {
        if (error != LXW_NO_ERROR && m_error == LXW_NO_ERROR) m_error = error;
    }
    const LibXlsx& m_api;
    lxw_worksheet* m_sheet;
    lxw_format* m_centred;
    lxw_error m_error = LXW_NO_ERROR;
};

// A title "上|下" takes two title rows.
bool hasTwoLevels(const QStringList& headers) {
    return std::any_of(headers.begin(), headers.end(), [](const QString& h) { return h.contains(QLatin1Char('|')); });
}

// Rows 1 and 2 (zero-based) hold the titles; returns the first data row.
int writeHeaders(SheetWriter& out, const QStringList& headers) {
    if (!hasTwoLevels(headers)) {
        for (int c = 0; c < headers.size(); ++c) out.text(1, c, headers[c]);
        return 2;
    }
    int c = 0;
    while (c < headers.size()) {
        const int bar = int(headers[c].indexOf(QLatin1Char('|')));
        if (bar < 0) {
            out.merged(1, c, 2, c, headers[c]);
            ++c;
            continue;
        }
        // Neighbours with the same upper part share one merged upper cell.
        const QString upper = headers[c].left(bar);
        int last = c;
        while (last + 1 < headers.size() && headers[last + 1].startsWith(upper + QLatin1Char('|'))) ++last;
        out.merged(1, c, 1, last, upper);
        for (int k = c; k <= last; ++k) out.merged(2, k, 2, k, headers[k].mid(upper.size() + 1));
        c = last + 1;
    }
    return 3;
}

}  // namespace

QString ProposedSpreadsheetName(const QString& title, const QDateTime& now) {
    return title + QLatin1Char('_') + now.toString(QStringLiteral("yyMMddHHmmss")) + QStringLiteral(".xlsx");
}

Outcome WriteSpreadsheet(const QString& path, const SpreadsheetTable& table,
                         const std::function<bool(int row)>& progress) {
    QString missing;
    const LibXlsx* api = loadXlsx(&missing);
    if (!api) return Outcome::invalid(QStringLiteral("导出失败：%1").arg(missing));
    const QByteArray file = QFile::encodeName(path);
    // A year's listing is hundreds of thousands of rows: held in the writer
    // as cells until the file is closed, they took hundreds of megabytes. Row
    // by row, each row goes to a temporary file as soon as the next begins.
    // Titles on two levels merge cells down across two rows, which needs the
    // rows open together: those (short statistics) are held as before.
    lxw_workbook_options options{};
    options.constant_memory = hasTwoLevels(table.headers) ? LXW_FALSE : LXW_TRUE;
    const QByteArray temporary = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char*>(temporary.constData());
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(api->workbook_new_opt(file.constData(), &options),
                                                          WorkbookCloser{api});
    if (!workbook) return Outcome::invalid(QStringLiteral("无法创建文件：%1").arg(path));
    lxw_worksheet* sheet = api->workbook_add_worksheet(workbook.get(), utf8(sheetName(table.title)).constData());
    lxw_format* centred = api->workbook_add_format(workbook.get());
    if (!sheet || !centred) return Outcome::invalid(QStringLiteral("无法创建文件：%1").arg(path));

    api->format_set_align(centred, LXW_ALIGN_CENTER);
    api->format_set_align(centred, LXW_ALIGN_VERTICAL_CENTER);
    SheetWriter out(*api, sheet, centred);
    const int columns = std::max<int>(1, int(table.headers.size()));
    out.merged(0, 0, 0, columns - 1, table.title);
    int row = writeHeaders(out, table.headers);
    for (int r = 0; table.readRow ? table.readRow(r) : r < table.rowCount; ++r, ++row) {
        for (int c = 0; c < table.headers.size(); ++c) {
            const QVariant value = table.cell(r, c);
            if (IsNumericValue(value))
                out.number(row, c, value.toDouble());
            else
                out.text(row, c, value.toString());
        }
        if (progress && (r % 200 == 0 || r + 1 == table.rowCount) && !progress(r + 1)) {
            workbook.reset();
            QFile::remove(path);
            return Outcome::invalid(QStringLiteral("导出已取消"));
        }
    }
    for (const QStringList& footer : table.footers) {
        for (int c = 0; c < footer.size(); ++c) out.text(row, c, footer[c]);
        ++row;
    }
    if (out.error() != LXW_NO_ERROR) {
        const QString reason = QString::fromUtf8(api->lxw_strerror(out.error()));
        workbook.reset();
        QFile::remove(path);
        return Outcome::invalid(QStringLiteral("导出失败：%1").arg(reason));
    }
    const lxw_error closed = api->workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR) {
        QFile::remove(path);
        return Outcome::invalid(QStringLiteral("导出失败：%1").arg(QString::fromUtf8(api->lxw_strerror(closed))));
    }
    return Outcome::ok();
}
