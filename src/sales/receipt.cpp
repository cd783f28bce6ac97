/*
 * Builds the two receipt forms of a sale from ReceiptData: header lines for the grid receipt and
 * raw bytes for a POS printer. summaryLine and discountText are shared by both forms, so the
 * totals read the same. ReceiptText gathers the POS output, encoding each text line in GB18030 and
 * ending each line with CR LF.
 */
#include "sales/receipt.h"

#include <QStringEncoder>

#include "core/formatting.h"
#include "core/printer_settings.h"
#include "sales/sale_entry.h"

namespace {

const QString kStars = QString(30, QLatin1Char('*'));

class ReceiptText final {
public:
    void bytes(const QByteArray& raw) { m_out += raw + "\r\n"; }
    void line(const QString& text) { bytes(m_gb18030.encode(text)); }

    // Moves the bytes out and leaves the buffer empty, so it is called once, after the last line.
    QByteArray take() { return std::move(m_out); }

private:
    QStringEncoder m_gb18030{"GB18030"};
    QByteArray m_out;
};

QString summaryLine(const ReceiptData& data) {
    // For example, 3 lines and amountText "25.5" give 消费3项，合计：25.5元.
    return QStringLiteral("消费%1项，合计：%2元").arg(data.lines.size()).arg(data.amountText);
}

QString discountText(const ReceiptData& data) {
    return QStringLiteral("优惠金额:") + FormatNumber(data.discount);
}

}  // namespace

QStringList GridReceiptHeaderLines(const ReceiptData& data) {
    QString totals = QStringLiteral("消费备注：") + summaryLine(data);
    if (data.showsDiscount) totals += QStringLiteral("，") + discountText(data) + QStringLiteral("元");
    if (data.paidThroughDialog) {
        // paidAmount and changeAmount are printed as the dialog's text, not reformatted.
        totals += QStringLiteral("，实收金额:%1元，找零金额:%2元").arg(data.paidAmount, data.changeAmount);
    }
    return {QStringLiteral("出单时间：%1,操作员：%2 ").arg(DateTimeText(data.printedAt), data.operatorName),
            QStringLiteral("流水单号：%1,会员卡号：%2,会员姓名：%3,%4%5")
                .arg(data.saleId, data.cardNo, data.name, data.figureCaption, data.memberFigure),
            totals};
}

QByteArray PosReceiptBytes(const ReceiptData& data, const PrinterSettings& settings) {
    ReceiptText r;
    r.bytes(QByteArray("\x1B\x40"));      // initialise the printer
    r.bytes(QByteArray("\x1C\x21\x32"));  // print mode of Chinese characters
    r.line(settings.title1);
    r.line(settings.title2);
    r.line(kStars);
    r.line(kStars);
    r.line(QStringLiteral("流水单号：") + data.saleId);
    r.line(QStringLiteral("会员卡号：") + data.cardNo);
    r.line(QStringLiteral("会员姓名：") + data.name + data.figureCaption + data.memberFigure);
    r.line(kStars);
    r.line(QStringLiteral("商品名称 单价 折后价 数量 合计"));
    r.line(kStars);
    // Each line prints as two rows: the goods name, then number, price, discounted unit price,
    // quantity and total, separated by single spaces.
    for (const SaleLine& line : data.lines) {
        r.line(line.spmc);
        r.line(QStringList{line.spid, FormatNumber(line.dj), FormatNumber(line.zhje), QString::number(line.sl),
                           FormatNumber(line.hjje)}
                   .join(QLatin1Char(' ')));
    }
    r.line(QStringLiteral("消费备注："));
    r.line(kStars);
    r.line(summaryLine(data));
    if (data.showsDiscount) r.line(discountText(data) + QStringLiteral("元"));
    if (data.paidThroughDialog) {
        r.line(QStringLiteral("实收金额:") + data.paidAmount + QStringLiteral("元"));
        r.line(QStringLiteral("找零金额:") + data.changeAmount + QStringLiteral("元"));
    }
    r.line(kStars);
    r.line(kStars);
    r.line(QStringLiteral("操作员：") + data.operatorName);
    r.line(QStringLiteral("出单时间：") + DateTimeText(data.printedAt));
    r.line(settings.footer1);
    r.line(settings.footer2);
    for (int i = 0; i < 5; ++i) r.line(QStringLiteral("  "));
    return r.take();
}
