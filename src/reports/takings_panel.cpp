/*
 * Lays out the takings panel from top to bottom: a large bold heading, a row with the period and
 * the operator, a grid of figures and a wrapping note, with horizontal rules between them. The
 * figure labels are created once, in the order TakingsRows lists its captions. setTexts and figure
 * walk TakingsRows again in that same order, so the i-th label in m_figures always belongs to the
 * i-th caption.
 */
#include "reports/takings_panel.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QFrame* rule(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A caption and its figure; the figure label is named after the caption so
// that screen readers and tests find it by what it shows.
QLabel* figureLabel(const QString& caption, QGridLayout* grid, int row, int column, QWidget* parent) {
    auto* name = new QLabel(caption, parent);
    auto* value = new QLabel(parent);
    // chopped(1) drops the caption's trailing full-width colon, so the caption "现金消费：" names its
    // figure label "现金消费".
    value->setObjectName(caption.chopped(1));
    value->setAccessibleName(caption.chopped(1));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setMinimumWidth(110);
    name->setBuddy(value);
    // Each pair takes two grid columns: the caption sits right-aligned at column*2 and its value
    // at column*2+1. For example, the fourth figure of a row (column 3) uses grid columns 6 and 7.
    grid->addWidget(name, row, column * 2, Qt::AlignRight);
    grid->addWidget(value, row, column * 2 + 1);
    return value;
}

}  // namespace

TakingsPanel::TakingsPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("takingsPanel"));
    auto* heading = new QLabel(kTakingsHeading, this);
    heading->setObjectName(QStringLiteral("takingsHeading"));
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    heading->setFont(big);
    heading->setAlignment(Qt::AlignCenter);

    auto* head = new QGridLayout;
    // The header row uses the same helper: the period goes in grid columns 0–1 and the operator in
    // columns 2–3.
    m_period = figureLabel(QStringLiteral("统计日期："), head, 0, 0, this);
    m_operator = figureLabel(QStringLiteral("操作员："), head, 0, 1, this);
    m_period->setMinimumWidth(200);

    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(12);
    figures->setVerticalSpacing(16);
    // TakingsRows of empty texts gives only the captions. Its shape, rows of four, four and two
    // entries, decides how many figure labels exist and where each one sits.
    const QList<QList<std::pair<QString, QString>>> rows = TakingsRows({});
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) m_figures.append(figureLabel(rows[r][c].first, figures, r, c, this));

    auto* note = new QLabel(kTakingsNote, this);
    note->setObjectName(QStringLiteral("takingsNote"));
    note->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(heading);
    layout->addWidget(rule(this));
    layout->addLayout(head);
    layout->addWidget(rule(this));
    layout->addLayout(figures);
    layout->addWidget(rule(this));
    layout->addWidget(note);
    layout->addStretch();
}

void TakingsPanel::setTexts(const TakingsTexts& texts) {
    m_texts = texts;
    m_period->setText(texts.period);
    m_operator->setText(texts.operatorName);
    int i = 0;
    // This relies on TakingsRows yielding the same entries, in the same order, as when the labels
    // were built, so each text lands in its caption's label.
    for (const auto& row : TakingsRows(texts))
        for (const auto& [caption, text] : row) m_figures[i++]->setText(text);
}

QString TakingsPanel::figure(const QString& caption) const {
    // The period and the operator are not part of TakingsRows, so their captions are matched
    // first.
    if (caption == QStringLiteral("统计日期：")) return m_period->text();
    if (caption == QStringLiteral("操作员：")) return m_operator->text();
    int i = 0;
    for (const auto& row : TakingsRows(m_texts))
        for (const auto& [name, text] : row) {
            if (name == caption) return m_figures[i]->text();
            ++i;
        }
    // A caption that is not shown gives an empty string.
    return {};
}
