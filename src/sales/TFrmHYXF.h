#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "sales/consumption_page.h"
#include "widgets/Tmain.h"

class DataGrid;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimer;

// Windows of other folders the page opens, handed in by the main window;
// an action whose opener is missing is disabled.
struct ConsumptionPageOpeners {
    std::function<void(QWidget*)> addMember;  // 添加会员
    std::function<void(QWidget*)> addGoods;   // 新增商品 in the sale entry
    std::function<void(QWidget*)> memberStatistics;  // 会员查询
    // 兑换商品 for the member shown; the page looks the member up again after.
    std::function<void(const ConsumptionMember&, QWidget*)> exchange;
};

// The member consumption page, hosted after login: find a member, see the
// card and its sales, keep notes, and start, change or delete the member's
// sales.
class TFrmHYXF final : public Tmain {
    Q_OBJECT
public:
    TFrmHYXF(AppContext& ctx, QWidget* parent, ConsumptionPageOpeners openers = {});

    // Opens the sale entry for the member (the count-card entry for a count
    // card) and returns when it closed; the entry sets ConsumptionSaved when it
    // stored a sale. The real windows unless replaced.
    std::function<void(const SaleEntryMember&, QWidget*)> openSaleEntry;

    // The member lookup: the card given, or (when empty) the search box read
    // as a card number, a phone number or a name. An empty search box opens
    // the browse list; a name or phone number that several members share
    // opens the browse list of those members to choose from. False when the
    // member could not be read (the failure is shown).
    bool CxHuiyuanXinXi(const QString& card = {});

    void searchClicked();  // 查询
    void browseClicked();  // 浏览
    void clearClicked();   // 清除
    void addMemberClicked();
    void addSaleClicked();     // 增加消费
    void modifySaleClicked();  // 修改消费, or a double click on a sale
    void deleteSaleClicked();  // 删除当前消费
    void exchangeClicked();    // 兑换商品
    void notesToggled();       // 查看备注 / 查看消费
    void saveNotesClicked();   // 保  存
    void notesBackClicked();   // 返  回
    void browseChosen();       // 确定 in the browse list

    const std::optional<ConsumptionMember>& member() const { return m_member; }
    DataGrid* salesGrid() const { return m_sales; }
    DataGrid* linesGrid() const { return m_lines; }
    DataGrid* browseGrid() const { return m_browse; }
    QLineEdit* searchEdit() const { return m_search; }
    QMenu* salesMenu() const { return m_menu; }
    QFrame* notice() const { return m_notice; }
    QTimer* noticeTimer() const { return m_noticeTimer; }
    QLabel* choiceHint() const { return m_choiceHint; }

signals:
    // A line for the main window's status bar ("收费成功：流水单号 …").
    void statusMessage(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildLeftBar();
    QWidget* buildSearchBar();
    QWidget* buildMemberPanel();
    QWidget* buildConsumptionArea();
    QWidget* buildNotesArea();
    QWidget* buildBrowsePanel();
    void buildSalesMenu();
    QPushButton* addButton(const QString& text, const QString& name, void (TFrmHYXF::*slot)());
    QLineEdit* addField(const QString& name, const QString& accessibleName);

    void showMember(const ConsumptionMember& m);
    void loadSales();
    void loadLines();
    void showBrowseList();
    // Shows the member a name or phone number found, or the members to choose
    // from when several share it.
    bool showMatches(const SqlRows& matches, const QString& text);
    void showSavedSale(const QString& saleId);
    void showConsumptionArea();
    void showNotice();
    bool reportRead(const QString& error);
    // Permission, a member shown, a usable card; the messages of the action.
    bool memberActionAllowed(const QString& key, const QString& noMember, const QString& unusable);

    ConsumptionPageOpeners m_openers;
    std::optional<ConsumptionMember> m_member;

    QLineEdit* m_search;
    QStackedWidget* m_body;  // the member and the sales, or the browse list
    QLineEdit* m_cardNo;
    QLineEdit* m_name;
    QLineEdit* m_cardType;
    QLineEdit* m_level;
    QLabel* m_balanceCaption;
    QLineEdit* m_balance;
    QLineEdit* m_accumulated;
    QLineEdit* m_saleCount;
    QLineEdit* m_state;
    QLineEdit* m_phones;
    QLineEdit* m_address;
    QLineEdit* m_work;
    QLineEdit* m_idType;
    QLineEdit* m_idNumber;
    QLineEdit* m_email;
    QLineEdit* m_other;
    QList<QLineEdit*> m_memberFields;

    QStackedWidget* m_area;  // the sales, or the notes
    QPushButton* m_notesToggle;
    QPushButton* m_exchange;
    DataGrid* m_sales;
    DataGrid* m_lines;
    QPlainTextEdit* m_notes;
    DataGrid* m_browse;
    QLabel* m_choiceHint;  // above the browse list when it lists members to choose from
    QMenu* m_menu;
    QAction* m_modifyAction;

    QFrame* m_notice;
    QTimer* m_noticeTimer;
};
