#pragma once

#include <QList>
#include <QWidget>

#include "reports/takings_report.h"

class QLabel;

// 综合数据: the takings of the period by payment kind with the two totals,
// under the heading "综合统计数据".
class TakingsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit TakingsPanel(QWidget* parent = nullptr);

    void setTexts(const TakingsTexts& texts);
    const TakingsTexts& texts() const { return m_texts; }
    // The text shown beside a caption such as "现金消费：" or "统计日期：".
    QString figure(const QString& caption) const;

private:
    TakingsTexts m_texts;
    QLabel* m_period;
    QLabel* m_operator;
    QList<QLabel*> m_figures;  // in the order of TakingsRows
};
