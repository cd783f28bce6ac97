#pragma once

#include <QPointer>

#include "widgets/Tmain.h"

class QPushButton;
class QWidget;
#include "members/TFrmHYGL_XG.h"

// The member management page: a narrow button bar and a panel holding the
// member list page.
// The list page is the frame's nested page, the current page of the main
// window while the frame is shown.
class TFrmHYGL final : public Tmain {
    Q_OBJECT
public:
    TFrmHYGL(AppContext& ctx, QWidget* parent);

    TFrmHYGL_XG* listPage() const { return m_list; }
    Tmain* nestedPage() const override;

    // 会员管理: a fresh, empty list page in place of the current one.
    void membersClicked();

private:
    void embedListPage();

    QWidget* m_panel;
    QPushButton* m_members;
    QPointer<TFrmHYGL_XG> m_list;
};
