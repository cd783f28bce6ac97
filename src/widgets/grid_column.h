#pragma once

#include <QString>
#include <QVariant>

#include <functional>

#include "core/formatting.h"

// How a grid shows the values of a column.
enum class CellFormat {
    Text,    // as stored; a floating-point value as its shortest decimal text
    Number,  // shortest decimal text (FormatNumber)
    Money,   // two decimals (FormatMoney)
    Date,    // yyyy-MM-dd from a stored date or date/time text
    YesNo,   // 是 / 否
    Custom,  // GridColumn::formatter
};

// What the footer row shows under a column.
enum class FooterKind {
    Default,  // "记录数：" + row count under the first shown column, nothing elsewhere
    None,
    Count,  // the row count
    Sum,    // the sum over all rows, shown in the column's format
    Text,   // GridColumn::footerText
};

// One column of a DataGrid, declared by the window that owns the grid:
//   GridColumn("xfje", "消费金额", 90).money().sum()
struct GridColumn {
    QString field;  // column of the rows; "a.sl" falls back to "sl"
    QString title;
    int width = 0;            // 0: wide enough for the title
    Qt::Alignment alignment;  // empty: numbers right, everything else left
    CellFormat format = CellFormat::Text;
    std::function<QString(const QVariant&)> formatter;
    FooterKind footerKind = FooterKind::Default;
    QString footerText;
    bool hidden = false;  // kept for export and value look-ups, not shown
    bool tickable = false;  // a yes/no column shown as a box the operator ticks in the grid

    GridColumn() = default;
    GridColumn(QString field, QString title, int width = 0)
        : field(std::move(field)), title(std::move(title)), width(width) {}

    GridColumn& number() { return setFormat(CellFormat::Number); }
    GridColumn& money() { return setFormat(CellFormat::Money); }
    GridColumn& date() { return setFormat(CellFormat::Date); }
    GridColumn& yesNo() { return setFormat(CellFormat::YesNo); }
    GridColumn& formatted(std::function<QString(const QVariant&)> f) {
        formatter = std::move(f);
        return setFormat(CellFormat::Custom);
    }
    GridColumn& align(Qt::Alignment a) {
        alignment = a;
        return *this;
    }
    GridColumn& count() { return setFooter(FooterKind::Count); }
    GridColumn& sum() { return setFooter(FooterKind::Sum); }
    GridColumn& footer(QString text) {
        footerText = std::move(text);
        return setFooter(FooterKind::Text);
    }
    GridColumn& noFooter() { return setFooter(FooterKind::None); }
    GridColumn& hide() {
        hidden = true;
        return *this;
    }
    GridColumn& tickBox() {
        tickable = true;
        return *this;
    }

    bool isNumeric() const { return format == CellFormat::Number || format == CellFormat::Money; }
    Qt::Alignment effectiveAlignment() const;

    // The text a cell of this column shows for a stored value (empty for NULL).
    QString display(const QVariant& value) const;
    // The footer text of a sum over this column.
    QString displaySum(double sum) const;

private:
    GridColumn& setFormat(CellFormat f) {
        format = f;
        return *this;
    }
    GridColumn& setFooter(FooterKind k) {
        footerKind = k;
        return *this;
    }
};

