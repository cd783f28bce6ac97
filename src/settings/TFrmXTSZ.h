#pragma once

#include "widgets/Tmain.h"

class PageHost;
class QPushButton;

// 系统设置: a column of buttons, each showing one settings page in the panel
// beside it. A new page replaces (and destroys) the one shown before.
class TFrmXTSZ final : public Tmain {
    Q_OBJECT
public:
    enum class SubPage { CardTypes, Goods, Points, Other, Employees };

    TFrmXTSZ(AppContext& ctx, QWidget* parent);

    // Checks the page's permission key (会员卡设置 has none) and shows the
    // page; false when refused.
    bool open(SubPage page);
    Tmain* currentSubPage() const;
    Tmain* nestedPage() const override;
    PageHost* panel() const { return m_panel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void host(Tmain* page);
    Tmain* create(SubPage page);

    PageHost* m_panel;
};
