#pragma once

#include <QPointer>

#include "app/Tmain.h"

class QPushButton;
class QWidget;
class TFrmHYGL_XG;

// The member management page: a narrow button bar and a panel holding the
// member list page.
//
// The main window hosts the frame and follows currentPageChanged, which names
// the list page nested in the frame whenever it is shown or replaced:
//   connect(frame, &TFrmHYGL::currentPageChanged, pageHost, &PageHost::setCurrentPage);
class TFrmHYGL final : public Tmain {
    Q_OBJECT
public:
    TFrmHYGL(AppContext& ctx, QWidget* parent);

    TFrmHYGL_XG* listPage() const { return m_list; }

    // 会员管理: a fresh, empty list page in place of the current one.
    void membersClicked();

signals:
    void currentPageChanged(Tmain* page);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void embedListPage();

    QWidget* m_panel;
    QPushButton* m_members;
    QPointer<TFrmHYGL_XG> m_list;
};
