/*
 * Goods search and line adding for the sale windows. ShowFoundGoods searches again on each call,
 * choosing a name search from the text and cursor position. MakeQuantityBox hooks Enter through
 * the EnterKey filter. AddGoodsLine checks stock, prices the line, adds it and then runs the
 * commission dialog modally.
 */
#include "sales/goods_picker.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>

#include "core/app_context.h"
#include "core/prompter.h"
#include "sales/TFrmYGTC.h"
#include "sales/goods_pricing.h"
#include "sales/sale_entry.h"
#include "widgets/data_grid.h"
#include "widgets/permission_check.h"

void ShowFoundGoods(AppContext& ctx, DataGrid* grid, const QLineEdit* box) {
    const QString text = box->text();
    grid->setRows(SearchSaleGoods(ctx.db, text.trimmed(), IsTypingGoodsName(text, box->cursorPosition())));
}

namespace {

// Swallows Return and Enter key presses and runs the action instead. Every other event passes
// through, and the box owns the filter as its parent.
class EnterKey final : public QObject {
public:
    EnterKey(QObject* parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};

}  // namespace

QSpinBox* MakeQuantityBox(const QString& objectName, QWidget* parent, std::function<void()> onEnter) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(objectName);
    box->setRange(1, 10000);
    box->setValue(1);
    box->installEventFilter(new EnterKey(box, [box, onEnter = std::move(onEnter)] {
        // Commits the typed text to the spin box's value before onEnter reads quantity->value().
        box->interpretText();
        onEnter();
    }));
    return box;
}

bool AddGoodsLine(AppContext& ctx, SaleEntry& target, const SaleEntry& counted, const SqlRow& goods,
                  QSpinBox* quantity, const QString& memberRate, const QString& cardNo, QWidget* parent) {
    const SaleGoods item = SaleGoodsFromRow(goods);
    const qint64 pieces = quantity->value();
    const Outcome stock = CheckStock(ctx.db, counted, item.id, pieces);
    // Only a stock refusal gets this prompt and returns focus to the quantity. Read errors go on
    // to ReportOutcome.
    if (stock.kind() == Outcome::Kind::Invalid) {
        ctx.prompter.information(stock.message(), QStringLiteral("提示"));
        quantity->setFocus();
        quantity->selectAll();
        return false;
    }
    if (!ReportOutcome(ctx, stock)) return false;
    SaleLine line;
    if (!ReportOutcome(ctx, PriceLine(item, pieces, memberRate, &line))) return false;
    const int lineId = target.addLine(line);
    TFrmYGTC commission(ctx, target, lineId, cardNo, parent);
    // The line is already on target, and true is returned whatever the dialog ends with.
    commission.exec();
    return true;
}
