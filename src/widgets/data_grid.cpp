/*
 * Wraps a QTableView over a RowsModel to show SQL rows, optionally read in pages. It adds a footer
 * row of labels, counts and sums, a horizontal scroll bar placed below that footer, a find bar and
 * a banner for failed reads. Every reload goes through replaceRows, which remembers the current
 * record by the key field and swaps the rows while m_reloading silences the row-change handlers.
 * It then restores the cursor and reports the current row once. Searches cover the held rows, then
 * pages read ahead by a separate reader, then wrap to the top.
 */
#include "widgets/data_grid.h"

#include "widgets/rows_model.h"

#include "core/outcome.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

// The footer row: one cell under each shown column, following column widths,
// moves and horizontal scrolling of the table above it.
class GridFooter final : public QWidget {
public:
    // The footer keeps a fixed height of one text line plus 8 pixels; its width follows the grid's
    // layout.
    GridFooter(QTableView* table, RowsModel* model, QWidget* parent)
        : QWidget(parent), m_table(table), m_model(model) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {0, fontMetrics().height() + 8}; }
    // Width a column needs for its footer figure to show whole.
    int figureWidth(const QString& text) const { return fontMetrics().horizontalAdvance(text) + 10; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTableView* m_table;
    RowsModel* m_model;
};

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor line = palette().color(QPalette::Mid);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(line);
    p.drawLine(0, 0, width(), 0);
    p.drawLine(0, height() - 1, width(), height() - 1);

    const QWidget* viewport = m_table->viewport();
    // dx is the horizontal offset from the footer's left edge to the table viewport, so footer
    // cells line up with the columns drawn in the viewport.
    const int dx = viewport->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
    // Clipped to the viewport's span, so cells scrolled off to the left do not paint beyond it.
    p.setClipRect(QRect(dx, 0, viewport->width(), height()));

    const QHeaderView* header = m_table->horizontalHeader();
    QList<int> shown;
    // Logical column numbers of the shown columns, in the order the operator sees them after
    // moving columns.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical)) shown.append(logical);
    }
    // sectionViewportPosition already includes the horizontal scroll, so left and right give the
    // cell edges at the current scroll position.
    const auto left = [&](int i) { return dx + header->sectionViewportPosition(shown[i]); };
    const auto right = [&](int i) { return left(i) + header->sectionSize(shown[i]) - 1; };
    for (int i = 0; i < shown.size(); ++i) {
        const int logical = shown[i];
        const QString text = m_model->footerText(logical);
        // last is the final shown column a text spans; a cell without text spans only itself.
        int last = i;
        if (!text.isEmpty()) {
            // Labels ("记录数：1234", "合计：") read from the left and may run on into empty cells;
            // counts and sums sit under their column like its values.
            const FooterKind kind = m_model->columns()[logical].footerKind;
            // Default and Text footers count as labels; Count and Sum footers do not.
            const bool label = kind == FooterKind::Default || kind == FooterKind::Text;
            Qt::Alignment align = m_model->columns()[logical].effectiveAlignment();
            if (label) {
                align = (align & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
                while (last + 1 < shown.size() && m_model->footerText(shown[last + 1]).isEmpty()) ++last;
            }
            // The text area is inset 4 pixels on each side and runs from the first to the last
            // spanned cell.
            const QRect textRect =
                QRect(QPoint(left(i), 1), QPoint(right(last), height() - 2)).adjusted(4, 0, -4, 0);
            // A count or a sum is never cut: its column was widened to hold it.
            const QString shownText =
                label ? fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()) : text;
            // the span ends where the text does, so the next separators stay in place
            if (label)
                while (last > i &&
                       left(last) > textRect.left() + fontMetrics().horizontalAdvance(shownText) + 4)
                    --last;
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(textRect, int(align), shownText);
        }
        // One separator is drawn at the right edge of the span, so a label running across empty
        // cells has no separators inside it.
        p.setPen(line);
        p.drawLine(right(last), 1, right(last), height() - 2);
        // Jumps past the spanned cells; the loop's ++i then moves to the first cell after them.
        i = last;
    }
}

namespace {

// Two numeric values compare as doubles, so an integer 5 matches a stored 5.0; anything else
// compares by its text.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (IsNumericValue(a) && IsNumericValue(b)) return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

// The first row from `from` on whose field holds wanted, or -1.
int findRow(const SqlRows& rows, const QString& field, const QVariant& wanted, int from = 0) {
    // A field that is not among the columns gives -1 without scanning.
    const int c = rows.fieldIndex(field);
    for (int r = from; c >= 0 && r < rows.size(); ++r)
        if (sameValue(rows.at(r, c), wanted)) return r;
    return -1;
}

// Whether the text could be part of a number as the grid shows it.
bool numberLike(const QString& text) {
    // Accepts digits, the point, signs and e/E in either case: "12.5" and "-3e2" qualify, "A12"
    // does not.
    for (QChar ch : text)
        if (!ch.isDigit() && !QStringLiteral(".-+e").contains(ch, Qt::CaseInsensitive)) return false;
    return true;
}

bool isEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Matches any Ctrl+F, including one with other modifiers such as Shift.
bool isFindKey(const QKeyEvent* e) {
    return e->key() == Qt::Key_F && (e->modifiers() & Qt::ControlModifier);
}

}  // namespace

DataGrid::DataGrid(QWidget* parent) : QWidget(parent) {
    m_model = new RowsModel(this);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("table"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The footer sits between the rows and the scroll bar, so the table's own
    // horizontal bar is replaced by one below the footer.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QHeaderView* rowsHeader = m_table->verticalHeader();
    rowsHeader->hide();
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
    // Rows keep one fixed height: the text line plus 8 pixels, and never less than the line plus
    // 4.
    rowsHeader->setMinimumSectionSize(m_table->fontMetrics().height() + 4);
    rowsHeader->setDefaultSectionSize(m_table->fontMetrics().height() + 8);

    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSortIndicator(-1, Qt::AscendingOrder);  // rows stay in the order of the select
    // Sorting is enabled with no indicator, so nothing is sorted until the operator clicks a
    // header.
    m_table->setSortingEnabled(true);

    m_footer = new GridFooter(m_table, m_model, this);
    m_footer->setObjectName(QStringLiteral("footer"));

    m_hScroll = new QScrollBar(Qt::Horizontal, this);
    m_hScroll->setObjectName(QStringLiteral("horizontalScrollBar"));
    m_hScroll->hide();

    m_findBar = new QWidget(this);
    m_findBar->setObjectName(QStringLiteral("findBar"));
    auto* findLabel = new QLabel(QStringLiteral("查找："), m_findBar);
    m_findEdit = new QLineEdit(m_findBar);
    m_findEdit->setObjectName(QStringLiteral("findEdit"));
    m_findEdit->setAccessibleName(QStringLiteral("查找"));
    findLabel->setBuddy(m_findEdit);
    auto* nextButton = new QToolButton(m_findBar);
    nextButton->setObjectName(QStringLiteral("findNextButton"));
    nextButton->setText(QStringLiteral("下一个(F3)"));
    auto* closeButton = new QToolButton(m_findBar);
    closeButton->setObjectName(QStringLiteral("findCloseButton"));
    closeButton->setText(QStringLiteral("关闭"));
    m_findStatus = new QLabel(m_findBar);
    m_findStatus->setObjectName(QStringLiteral("findStatus"));
    auto* findLayout = new QHBoxLayout(m_findBar);
    findLayout->setContentsMargins(2, 2, 2, 2);
    findLayout->addWidget(findLabel);
    findLayout->addWidget(m_findEdit, 1);
    findLayout->addWidget(nextButton);
    findLayout->addWidget(m_findStatus);
    findLayout->addWidget(closeButton);
    m_findBar->hide();

    // A list whose read failed says so above its (empty) rows: a damaged file
    // must never pass for a shop without members.
    m_readFailure = new QLabel(this);
    m_readFailure->setObjectName(QStringLiteral("readFailure"));
    m_readFailure->setAccessibleName(QStringLiteral("读取失败"));
    m_readFailure->setWordWrap(true);
    m_readFailure->setStyleSheet(QStringLiteral("QLabel { color: #b00000; padding: 4px; }"));
    m_readFailure->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_readFailure);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_hScroll);
    layout->addWidget(m_findBar);
    setFocusProxy(m_table);

    QScrollBar* inner = m_table->horizontalScrollBar();
    // The outer bar mirrors the hidden inner one in both directions. The footer repaints on scroll
    // because its cells are placed from viewport positions.
    connect(inner, &QScrollBar::rangeChanged, this, &DataGrid::syncScrollBar);
    connect(inner, &QScrollBar::valueChanged, m_hScroll, &QScrollBar::setValue);
    connect(m_hScroll, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    connect(inner, &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionResized, this, &DataGrid::syncScrollBar);
    connect(header, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::geometriesChanged, this, &DataGrid::syncScrollBar);

    // While m_reloading is set, row changes caused by swapping rows are not reported; replaceRows
    // reports once at its end.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_reloading) reportCurrent(false);
    });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        // After a layout change such as a sort, the current row is scrolled back into view.
        if (m_table->currentIndex().isValid()) m_table->scrollTo(m_table->currentIndex());
    });
    // A long list sorted by its source comes back from its first page: the
    // cursor stays on its record when that was read again, else it goes to
    // the first row.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (m_reloading) return;
        const int row = currentRow();
        m_resortKey = !m_keyField.isEmpty() && row >= 0 ? value(row, m_keyField) : QVariant();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_reloading) return;
        restoreCurrent(m_resortKey, -1, 0);
        reportCurrent(false);
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        // Rows added by reading more pages can change counts and sums, so the figure columns are
        // widened again.
        fitFooterFigures();
        m_footer->update();
    });
    // A page that fails to read later shows the failure banner and is passed on through
    // readFailed.
    connect(m_model, &RowsModel::moreRowsFailed, this, [this](const QString& error) {
        const QString failure = ReadFailureText(error);
        showReadFailure(failure);
        emit readFailed(failure);
    });
    // activated carries the source row, not the screen row; the two differ once the view is
    // sorted.
    connect(m_table, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit activated(m_model->sourceRow(index.row())); });

    // Typing searches from the current row itself, so the selection stays put while the growing
    // text still matches that row. A grid with no current row searches from the top.
    connect(m_findEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { findFrom(text, std::max(0, m_table->currentIndex().row())); });
    connect(nextButton, &QToolButton::clicked, this, [this] { findNext(m_findEdit->text()); });
    connect(closeButton, &QToolButton::clicked, this, &DataGrid::hideFindBar);

    // The viewport filter repaints the footer on resize; the table and find-edit filters handle
    // the find keys and Enter.
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
    m_findEdit->installEventFilter(this);
}

DataGrid::~DataGrid() = default;

// The sort indicator is cleared first, since a sort by an old column index would not fit the new
// columns. The cursor goes to the first row, and the current row is reported even if it did not
// change.
void DataGrid::setColumns(QList<GridColumn> columns) {
    m_reloading = true;
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_model->setColumns(std::move(columns));
    applyColumnLayout();
    restoreCurrent({}, -1, 0);
    m_reloading = false;
    reportCurrent(true);
}

const QList<GridColumn>& DataGrid::columns() const {
    return m_model->columns();
}

int DataGrid::columnIndex(const QString& field) const {
    return m_model->columnIndex(field);
}

void DataGrid::applyColumnLayout() {
    QHeaderView* header = m_table->horizontalHeader();
    const QFontMetrics metrics = header->fontMetrics();
    const QList<GridColumn>& columns = m_model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        const GridColumn& column = columns[c];
        header->moveSection(header->visualIndex(c), c);  // undo the operator's moves of other columns
        // A column without a set width gets its title width plus 24, and at least 60: a title 40
        // pixels wide gives 64.
        const int fit = std::max(60, metrics.horizontalAdvance(column.title) + 24);
        header->resizeSection(c, column.width > 0 ? column.width : fit);
        header->setSectionHidden(c, column.hidden);
    }
    fitFooterFigures();
    m_footer->update();
}

// The rows arrive already read, so nothing is cleared before a fetch as reload does; the current
// record is still kept by key.
void DataGrid::setRows(SqlRows rows) {
    replaceRows([&rows] { return PagedRows{std::move(rows), {}, {}}; }, false);
}

void DataGrid::setRows(SqlRows first, MoreRows more, SqlRows totals) {
    replaceRows([&] { return PagedRows{std::move(first), std::move(more), std::move(totals)}; }, false);
}

bool DataGrid::hasMoreRows() const {
    return m_model->canFetchMore();
}

int DataGrid::listRowCount() const {
    return m_model->listRowCount();
}

bool DataGrid::fetchAll() {
    return m_model->fetchAll();
}

void DataGrid::showReadFailure(const QString& failure) {
    m_readFailure->setText(failure);
    m_readFailure->setVisible(!failure.isEmpty());
}

void DataGrid::reload(const std::function<SqlRows()>& fetch) {
    replaceRows([&fetch] { return PagedRows{fetch(), {}, {}}; }, true);
}

void DataGrid::reloadPages(const std::function<PagedRows()>& fetch) {
    replaceRows(fetch, true);
}

// Captures the current record's key, its screen row and the vertical scroll before anything
// changes, because clearing or setting rows resets them. With dropFirst, the old rows are cleared
// before fetch runs.
void DataGrid::replaceRows(const std::function<PagedRows()>& fetch, bool dropFirst) {
    QVariant key;
    const int current = currentRow();
    if (!m_keyField.isEmpty() && current >= 0) key = value(current, m_keyField);
    const int currentScreenRow = m_table->currentIndex().row();
    const int scroll = m_table->verticalScrollBar()->value();
    const QStringList columnsBefore = m_model->rows().columns();

    m_reloading = true;
    if (dropFirst) m_model->clearRows();
    PagedRows rows = fetch();
    // Only a grid without declared columns takes its columns from the select. When those differ
    // from before, the sort indicator and the column layout are reset.
    const bool columnsChange = !m_model->hasDeclaredColumns() && rows.first.columns() != columnsBefore;
    if (columnsChange) m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    QString failure = rows.first.ok() ? QString() : ReadFailureText(rows.first.error());
    m_model->setRows(std::move(rows.first), std::move(rows.more), std::move(rows.totals));
    // A failure reading the first page takes precedence; otherwise a failure reading further pages
    // is shown.
    if (failure.isEmpty() && !m_model->moreFailure().isEmpty()) failure = ReadFailureText(m_model->moreFailure());
    showReadFailure(failure);
    if (columnsChange) applyColumnLayout();
    // The view is laid out before restoring, so the row count and scroll range match the new rows.
    m_table->doItemsLayout();
    restoreCurrent(key, currentScreenRow, scroll);
    m_reloading = false;
    fitFooterFigures();
    m_footer->update();
    // Always reported, since the record at the same row number may differ after a reload.
    reportCurrent(true);
    if (!failure.isEmpty()) emit readFailed(failure);
}

QString DataGrid::readFailure() const {
    return m_readFailure->text();
}

// Only Count and Sum columns are widened to fit their figure, and they are never narrowed; label
// footers are elided instead.
void DataGrid::fitFooterFigures() {
    QHeaderView* header = m_table->horizontalHeader();
    const QList<GridColumn>& columns = m_model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        const FooterKind kind = columns[c].footerKind;
        if (kind != FooterKind::Count && kind != FooterKind::Sum) continue;
        const int needed = m_footer->figureWidth(m_model->footerText(c));
        if (header->sectionSize(c) < needed) header->resizeSection(c, needed);
    }
}

// Tries three targets in order. First, the record with the saved key, reading further pages only
// while the saved screen row lies beyond the rows held. Second, when the record is gone, the old
// screen row clamped to the last row: if the record at screen row 5 was deleted and 4 rows remain,
// row 3 is selected. Third, the first row. Without a key the scroll position is not restored.
void DataGrid::restoreCurrent(const QVariant& key, int screenRow, int scrollPosition) {
    int target = -1;
    if (!m_keyField.isEmpty() && key.isValid()) {
        target = m_model->viewRow(findRow(m_model->rows(), m_keyField, key));
        // A list read in pages is read on as far as the place the record
        // had: it is there again unless it went away.
        while (target < 0 && screenRow >= m_model->rowCount() && m_model->canFetchMore()) {
            // Only the rows read by this fetch are searched again.
            const int read = m_model->rowCount();
            m_model->fetchMore();
            target = m_model->viewRow(findRow(m_model->rows(), m_keyField, key, read));
        }
        // The record is gone (deleted): stay at its place, on the record that followed it.
        if (target < 0 && screenRow >= 0) target = std::min(screenRow, m_model->rowCount() - 1);
        m_table->verticalScrollBar()->setValue(scrollPosition);
    }
    if (target < 0 && m_model->rowCount() > 0) target = 0;
    selectViewRow(target);
}

MoreRows DataGrid::readAgain() const {
    return m_model->readAgain();
}

const SqlRows& DataGrid::rows() const {
    return m_model->rows();
}

int DataGrid::rowCount() const {
    return m_model->rowCount();
}

void DataGrid::setKeyField(const QString& field) {
    m_keyField = field;
}

void DataGrid::setAccessibleName(const QString& name) {
    QWidget::setAccessibleName(name);
    m_table->setAccessibleName(name);
}

void DataGrid::setFooterVisible(bool visible) {
    m_footer->setVisible(visible);
}

bool DataGrid::isFooterVisible() const {
    return !m_footer->isHidden();
}

int DataGrid::currentRow() const {
    return m_model->sourceRow(m_table->currentIndex().row());
}

std::optional<SqlRow> DataGrid::currentRecord() const {
    const int row = currentRow();
    if (row < 0) return std::nullopt;
    return m_model->rows().row(row);
}

// Sorted by screen position before mapping, so the result follows the order shown, not the order
// of selection.
QList<int> DataGrid::selectedRows() const {
    QList<int> screenRows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows()) screenRows.append(index.row());
    std::sort(screenRows.begin(), screenRows.end());
    QList<int> result;
    for (int r : screenRows) result.append(m_model->sourceRow(r));
    return result;
}

void DataGrid::selectRow(int sourceRow) {
    selectViewRow(m_model->viewRow(sourceRow));
    reportCurrent(false);
}

void DataGrid::selectViewRow(int screenRow) {
    QItemSelectionModel* selection = m_table->selectionModel();
    if (screenRow < 0) {
        selection->clear();
        return;
    }
    // Stay at the horizontal scroll position: pick the column at the left edge.
    int column = m_table->columnAt(0);
    if (column < 0) {
        const QList<int> shown = visibleColumns();
        // With every column hidden, nothing is selected and the old selection stays.
        if (shown.isEmpty()) return;
        column = shown.first();
    }
    const QModelIndex index = m_model->index(screenRow, column);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->scrollTo(index);
}

bool DataGrid::selectWhere(const QString& field, const QVariant& wanted) {
    // A list read in pages is read on only until the record turns up.
    int row = findRow(m_model->rows(), field, wanted);
    while (row < 0 && m_model->canFetchMore()) {
        const int read = m_model->rowCount();
        m_model->fetchMore();
        row = findRow(m_model->rows(), field, wanted, read);
    }
    // selectRow also reports the new current row.
    if (row >= 0) selectRow(row);
    return row >= 0;
}

bool DataGrid::isTicked(int sourceRow, const QString& field) const {
    return m_model->ticked(sourceRow, m_model->columnIndex(field));
}

void DataGrid::setTicked(int sourceRow, const QString& field, bool ticked) {
    const int column = m_model->columnIndex(field);
    if (column < 0) return;
    // The tick goes through the model's setData at the row's screen position; a field that is not
    // a column is ignored above.
    m_model->setData(m_model->index(m_model->viewRow(sourceRow), column), ticked ? Qt::Checked : Qt::Unchecked,
                     Qt::CheckStateRole);
}

void DataGrid::setRowColor(std::function<QColor(const SqlRow&)> color) {
    m_model->setRowColor(std::move(color));
    m_table->viewport()->update();
}

QVariant DataGrid::value(int sourceRow, const QString& field) const {
    const SqlRows& rows = m_model->rows();
    const int c = rows.fieldIndex(field);
    // An out-of-range row or an unknown field gives an invalid QVariant.
    if (c < 0 || sourceRow < 0 || sourceRow >= rows.size()) return {};
    return rows.at(sourceRow, c);
}

void DataGrid::reportCurrent(bool always) {
    const int row = currentRow();
    // Without always, the signal is emitted only when the source row differs from the one last
    // reported.
    if (!always && row == m_reported) return;
    m_reported = row;
    emit currentRowChanged(row);
}

QList<int> DataGrid::visibleColumns() const {
    const QHeaderView* header = m_table->horizontalHeader();
    QList<int> shown;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical)) shown.append(logical);
    }
    return shown;
}

QStringList DataGrid::columnTitles() const {
    QStringList titles;
    for (int c : visibleColumns()) titles.append(m_model->columns()[c].title);
    return titles;
}

QList<int> DataGrid::columnWidths() const {
    QList<int> widths;
    for (int c : visibleColumns()) widths.append(m_table->horizontalHeader()->sectionSize(c));
    return widths;
}

int DataGrid::sourceRow(int screenRow) const {
    return m_model->sourceRow(screenRow);
}

QString DataGrid::displayText(int sourceRow, int column) const {
    return m_model->displayText(sourceRow, column);
}

QString DataGrid::footerText(int column) const {
    return m_model->footerText(column);
}

QString DataGrid::footerText(const QString& field) const {
    return m_model->footerText(columnIndex(field));
}

QTableView* DataGrid::tableView() const {
    return m_table;
}

void DataGrid::showFindBar() {
    m_findBar->show();
    m_findEdit->setFocus(Qt::ShortcutFocusReason);
    m_findEdit->selectAll();
}

void DataGrid::hideFindBar() {
    m_findBar->hide();
    m_findStatus->clear();
    m_table->setFocus(Qt::OtherFocusReason);
}

bool DataGrid::findNext(const QString& text) {
    // Keeps the edit in step when called from code, then starts one row after the current one;
    // with no current row, -1 + 1 starts at the top.
    if (m_findEdit->text() != text) m_findEdit->setText(text);
    return findFrom(text, m_table->currentIndex().row() + 1);
}

bool DataGrid::rowMatches(int screenRow, const QString& text, bool numberText) const {
    const int source = m_model->sourceRow(screenRow);
    return matches([this, source](int column) { return m_model->value(source, column); }, text, numberText);
}

bool DataGrid::matches(const std::function<QVariant(int column)>& value, const QString& text, bool numberText) const {
    for (int c : visibleColumns()) {
        const GridColumn& column = m_model->columns()[c];
        const QVariant cell = value(c);
        // formatting every number of a long list is the slow part of a search for a name
        const bool digitsOnly = column.format == CellFormat::Text || column.format == CellFormat::Number ||
                                column.format == CellFormat::Money;
        // Plain text, number and money cells holding a number are skipped unless the search text
        // could be a number. A search for a name never formats the numbers, while "12" still
        // checks them.
        if (!numberText && digitsOnly && IsNumericValue(cell)) continue;
        if (column.display(cell).contains(text, Qt::CaseInsensitive)) return true;
    }
    return false;
}

// The rows a search keeps past those held while it reads ahead: a match
// among them joins the grid with them instead of being read again. A search
// that finds nothing holds no more than these (about 20 MB of a listing).
constexpr int kFindKeptRows = 20000;

// Searches the pages of a fresh reader from readAgain, starting at the top of the list, but tests
// only list rows at or after held, which the caller has already searched. Returns the list row of
// the first match, NoMatch, Stopped when the operator stops the search, or Unread when there is no
// reader or a page fails to read.
int DataGrid::findAhead(const QString& text, bool numberText, QProgressDialog& progress) {
    MoreRows ahead = m_model->readAgain();
    if (!ahead.next) return Unread;
    const int held = rowCount();
    SqlRows kept;
    bool keeping = true;
    int listRow = 0;
    while (!ahead.atEnd()) {
        progress.setValue(std::min(listRow, progress.maximum()));
        if (progress.wasCanceled()) return Stopped;
        SqlRows page = ahead.next();
        if (!page.ok()) return Unread;
        if (page.isEmpty()) break;
        const int pageStart = listRow;
        int match = NoMatch;
        for (int row = 0; row < page.size(); ++row, ++listRow) {
            if (listRow >= held &&
                matches([&](int column) { return m_model->valueIn(page, row, column); }, text, numberText)) {
                match = listRow;
                break;
            }
        }
        // Once the kept rows would exceed kFindKeptRows, keeping stops for the rest of the search
        // and the rows kept so far are dropped.
        keeping = keeping && kept.size() + page.size() <= kFindKeptRows;
        if (!keeping) {
            kept = {};
        } else if (pageStart >= held) {
            kept.append(std::move(page));
        } else if (pageStart + page.size() > held) {
            QList<QVariantList> rest;
            for (int row = held - pageStart; row < page.size(); ++row) rest.append(page.values(row));
            kept.append(SqlRows(page.columns(), std::move(rest)));
        }
        if (match == NoMatch) continue;
        // The grid takes the rows read past its own and goes on with this reader.
        if (keeping) m_model->continueWith(std::move(kept), std::move(ahead));
        return match;
    }
    return NoMatch;
}

// Looks through the held rows from start to the end, then through the rows not yet read, then
// wraps to the rows before start. The first match is selected and reported. Returns false and sets
// a status text when nothing matches or the search is stopped.
bool DataGrid::findFrom(const QString& text, int start) {
    m_findStatus->clear();
    if (text.isEmpty()) return false;
    const bool numberText = numberLike(text);
    const auto found = [&](int screenRow) {
        selectViewRow(screenRow);
        reportCurrent(false);
        return true;
    };
    for (int row = start; row < rowCount(); ++row)
        if (rowMatches(row, text, numberText)) return found(row);
    if (m_model->canFetchMore()) {
        // The progress window keeps the window painted (it is modal, so the
        // operator can only stop the search meanwhile).
        QProgressDialog progress(QStringLiteral("正在查找“%1”…").arg(text), QStringLiteral("停止"), 0, listRowCount(),
                                 this);
        progress.setWindowTitle(QStringLiteral("查找"));
        progress.setWindowModality(Qt::WindowModal);
        // The progress window appears only when the search runs longer than 300 ms.
        progress.setMinimumDuration(300);
        const auto stopped = [&] {
            m_findStatus->setText(QStringLiteral("已停止查找“%1”").arg(text));
            return false;
        };
        // The pages after the rows held are searched as they are read, and
        // only those up to a match join the grid.
        const int from = rowCount();
        const int match = findAhead(text, numberText, progress);
        if (match == Stopped) return stopped();
        if (match != NoMatch) {
            // Read into the grid as far as the match (or, without a reader of
            // its own, as far as the first match among the rows read), unless
            // the search's rows joined it.
            for (int row = from;; ++row) {
                // When the kept rows joined the grid, the rows from match on are already held and
                // are only tested. Otherwise pages are fetched into the grid up to the match row.
                // With match Unread, every row read is tested.
                while (row >= rowCount() && m_model->canFetchMore()) {
                    progress.setValue(std::min(rowCount(), progress.maximum()));
                    if (progress.wasCanceled()) return stopped();
                    m_model->fetchMore();
                    // A failed read ends the search without a status text.
                    if (!m_model->moreFailure().isEmpty()) return false;  // the grid shows the failed read
                }
                if (row >= rowCount()) break;
                if ((match == Unread || row >= match) && rowMatches(row, text, numberText)) return found(row);
            }
        }
    }
    // Then from the top, wrapping round to the start.
    for (int row = 0; row < std::min(start, rowCount()); ++row)
        if (rowMatches(row, text, numberText)) return found(row);
    // Also reached when reading ahead found no match and the wrap found none either.
    m_findStatus->setText(QStringLiteral("未找到“%1”").arg(text));
    return false;
}

void DataGrid::syncScrollBar() {
    const QScrollBar* inner = m_table->horizontalScrollBar();
    m_hScroll->setPageStep(inner->pageStep());
    m_hScroll->setSingleStep(inner->singleStep());
    m_hScroll->setRange(inner->minimum(), inner->maximum());
    m_hScroll->setValue(inner->value());
    // The bar shows only when the columns are wider than the viewport.
    m_hScroll->setVisible(inner->maximum() > inner->minimum());
    m_footer->update();
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table->viewport()) {
        if (event->type() == QEvent::Resize) m_footer->update();
        return false;
    }
    if (watched != m_table && watched != m_findEdit) return false;
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool f3 = key->key() == Qt::Key_F3 && key->modifiers() == Qt::NoModifier;

    // Accepting the ShortcutOverride keeps the key from firing a window shortcut and delivers it
    // here as a KeyPress instead. In the find edit, Enter and Esc are taken as well.
    if (event->type() == QEvent::ShortcutOverride) {
        // The window's own F3 (修改, 增加商品 …) keeps working unless a search is open.
        if (isFindKey(key) || (f3 && m_findBar->isVisible()) ||
            (watched == m_findEdit && (isEnter(key) || key->key() == Qt::Key_Escape))) {
            event->accept();
            return true;
        }
        return false;
    }

    if (isFindKey(key)) {
        showFindBar();
        return true;
    }
    if (f3) {
        // F3 with an empty search opens the find bar instead of searching for nothing.
        if (m_findEdit->text().isEmpty())
            showFindBar();
        else
            findNext(m_findEdit->text());
        return true;
    }
    if (watched == m_findEdit) {
        if (isEnter(key)) {
            findNext(m_findEdit->text());
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            hideFindBar();
            return true;
        }
        return false;
    }
    // Enter on the table acts like a double-click and emits the source row; with no current row
    // the key is passed on.
    if (isEnter(key)) {
        const int row = currentRow();
        if (row < 0) return false;
        emit activated(row);
        return true;
    }
    return false;
}
