#pragma once

#include <functional>
#include <optional>

#include "widgets/Tmain.h"
#include "core/sql_rows.h"
#include "members/card_loss.h"
#include "members/member_ops.h"

class DataGrid;
class QLineEdit;
class QPushButton;
class QAction;

// How the member list opens its dialogs. Each one is shown modally and
// answers through Session::Saved (and LastMemberCardNo), as the dialogs do;
// tests put stand-ins here.
struct MemberPageDialogs {
    std::function<void(QWidget* parent)> addMember;                          // 添加会员
    std::function<void(const QString& hykh, QWidget* parent)> modifyMember;  // 修改会员
    std::function<void(const QString& hykh, QWidget* parent)> recharge;      // 会员卡充值
    std::function<void(const QString& hykh, const QString& hyxm, QWidget* parent)> memberPassword;
    std::function<void(CardLossAction action, const QString& hykh, const QString& hyxm, QWidget* parent)>
        cardPassword;
    std::function<void(const MemberSummary& summary, QWidget* parent)> memberView;
};

// The real dialogs.
MemberPageDialogs DefaultMemberPageDialogs(AppContext& ctx);

// The member list of the member management page: search by card number or
// name, and every action on the member of the current row.
class TFrmHYGL_XG final : public Tmain {
    Q_OBJECT
public:
    TFrmHYGL_XG(AppContext& ctx, QWidget* parent);

    MemberPageDialogs dialogs;

    DataGrid* grid() const { return m_grid; }
    QLineEdit* searchEdit() const { return m_search; }

    void searchClicked();      // 查询
    void addClicked();         // 添加会员
    void modifyClicked();      // 修改信息 (also a double click)
    void deleteClicked();      // 删除会员
    void rechargeClicked();    // 会员充值
    void reportLossClicked();  // 会员卡挂失
    void cancelLossClicked();  // 取消挂失
    void viewClicked();        // 查看会员信息

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shows the rows of the query and remembers it for the reload after a delete.
    void showRows(std::function<PagedRows()> query);
    void showMember(const QString& hykh);       // just that member
    void showEveryMember(const QString& hykh);  // every member, the cursor on that one
    void reload();
    std::optional<SqlRow> currentMember() const;  // none before the first search or on an empty list
    void cardLoss(CardLossAction action);
    QPushButton* addButton(const QString& text, const QString& name, void (TFrmHYGL_XG::*slot)());

    QLineEdit* m_search;
    DataGrid* m_grid;
    QPushButton* m_other;  // 其他操作, a drop-down
    std::function<PagedRows()> m_query;
};
