/*
 * Widget tests for the member consumption page. Each test builds a seeded shop database and opens
 * the page with its add-member and sale-entry openers replaced by recorders. It then drives
 * search, the browse list, the unusable-card notice, notes, permissions and sale deletion through
 * child widgets found by object name. Results are checked through the shown fields, the grids, the
 * session values the page sets and the messages captured by the test prompter.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "sales/TFrmHYXF.h"
#include "sales/sale_window_fixture.h"
#include "support/test_db.h"
#include "widgets/data_grid.h"

namespace {

// One page over its own database. opened lists, in order, which openers fired, so a refused action
// can be checked by it staying empty.
struct Page {
    TestDatabase t;
    QStringList opened;  // sale entries opened, by card
    std::optional<SaleEntryMember> lastEntry;
    std::unique_ptr<TFrmHYXF> page;

    Page() {
        // The seeded shop supplies the members 123, 200, 300 and 400 used below; the browse list
        // counts four of them.
        SeedShop(t);
        ConsumptionPageOpeners openers;
        openers.addMember = [this](QWidget*) { opened << QStringLiteral("add member"); };
        // The add-member opener is handed over at construction, while openSaleEntry is a public
        // member set afterwards, which lets a test swap it later.
        page = std::make_unique<TFrmHYXF>(t.ctx(), nullptr, std::move(openers));
        page->openSaleEntry = [this](const SaleEntryMember& m, QWidget*) {
            opened << m.hykh;
            lastEntry = m;
        };
        // The page is shown so that the isVisible and focusWidget checks reflect what a cashier
        // would see.
        page->resize(1000, 700);
        page->show();
    }
    template <class T>
    T* find(const char* name) {
        T* w = page->findChild<T*>(QString::fromLatin1(name));
        // A wrong object name fails the test with that name in the message.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString field(const char* name) { return find<QLineEdit>(name)->text(); }
    void search(const QString& text) {
        page->searchEdit()->setText(text);
        // Pressing Return in the search box starts the lookup, as it does for the cashier.
        QTest::keyClick(page->searchEdit(), Qt::Key_Return);
    }
    // dzhje and je copy xfje, and sdjf is always 2, so two sales give a points footer of 4.
    void addSale(const char* id, const char* hykh, double xfje, double czk, double xj) {
        t.exec(QStringLiteral("insert into xfxx (id,hykh,xfrq,xfje,dzhje,sdjf,xj,czk,czy,je)"
                              " values (?,?,'2026-12-01 10:00:00',?,?,2,?,?,'admin',?)"),
               {QString::fromLatin1(id), QString::fromLatin1(hykh), xfje, xfje, xj, czk, xfje});
    }
    void addLine(const char* xfid, const char* spid, double dj, double sl, double hjje) {
        // The unit price zhje is derived as hjje / sl, for example 18 / 2 = 9, and the card is
        // always 200.
        t.exec(QStringLiteral("insert into xfsp (xfid,hykh,spid,dj,sl,dzl,zhje,hjje) values (?,'200',?,?,?,1,?,?)"),
               {QString::fromLatin1(xfid), QString::fromLatin1(spid), dj, sl, hjje / sl, hjje});
    }
};

}  // namespace

TEST(ConsumptionPage, FindsByCardNumberOrNameAndKeepsTheMemberWhenNothingIsFound) {
    Page p;
    // The search box has focus as soon as the page opens.
    EXPECT_EQ(p.page->focusWidget(), p.page->searchEdit());
    p.search(QStringLiteral("123"));
    EXPECT_EQ(p.field("memberName"), QStringLiteral("张三"));
    EXPECT_EQ(p.field("cardType"), QStringLiteral("折扣卡120分"));
    EXPECT_EQ(p.field("level"), QStringLiteral("金卡"));
    EXPECT_EQ(p.field("accumulated"), QStringLiteral("900"));
    EXPECT_EQ(p.field("phones"), QStringLiteral("13800000000  0571-1"));
    EXPECT_EQ(p.field("address"), QStringLiteral("西湖路1号"));
    EXPECT_EQ(p.field("cardState"), QStringLiteral("可用"));
    EXPECT_EQ(p.find<QPlainTextEdit>("notesEdit")->toPlainText(), QStringLiteral("老客"));
    // The session keeps the card kind and points of the member shown, for the sale windows to use.
    EXPECT_EQ(p.t.session().CurrentCardKind, QStringLiteral("0"));
    EXPECT_EQ(p.t.session().CurrentMemberPoints, 120);

    // 12a is no card number: it is looked up as a name, finds nobody, and
    // the member shown stays; so does a card number that does not exist.
    for (const char* text : {"12a", "999"}) {
        p.search(QString::fromLatin1(text));
        EXPECT_EQ(p.field("cardNo"), QStringLiteral("123")) << text;
    }
    // Blanks around a name are trimmed before it is looked up.
    p.search(QStringLiteral(" 李四 "));
    EXPECT_EQ(p.field("cardNo"), QStringLiteral("200"));
    // None of these lookups, including the ones that fail, brings up a message box.
    EXPECT_TRUE(p.t.prompter().shown().isEmpty()) << p.t.prompter().texts();
}

TEST(ConsumptionPage, BalanceCaptionFollowsTheCardKind) {
    const struct {
        const char* card;
        const char* caption;
        const char* value;
    } cases[] = {{"123", "卡内积分：", "120"}, {"200", "卡内金额：", "150"}, {"300", "卡内次数：", "8"}};
    Page p;
    for (const auto& c : cases) {
        p.search(QString::fromLatin1(c.card));
        EXPECT_EQ(p.find<QLabel>("balanceCaption")->text(), QString::fromUtf8(c.caption)) << c.card;
        EXPECT_EQ(p.field("balance"), QString::fromLatin1(c.value)) << c.card;
    }
    // A count card's entry gets the uses left and the number of sales.
    QTest::mouseClick(p.find<QPushButton>("addSaleButton"), Qt::LeftButton);
    // The click opens the sale entry for 300, the last member searched, which is the count card.
    ASSERT_TRUE(p.lastEntry);
    EXPECT_EQ(p.lastEntry->cardKind, QStringLiteral("2"));
    EXPECT_EQ(p.lastEntry->firstCaption + p.lastEntry->firstFigure, QStringLiteral("剩余次数：8"));
    EXPECT_EQ(p.lastEntry->secondCaption + p.lastEntry->secondFigure, QStringLiteral("消费次数：0"));
}

TEST(ConsumptionPage, EmptySearchBrowsesAndTheChosenMemberIsShown) {
    Page p;
    // Clicking search with the box empty lists every member instead of looking one up.
    QTest::mouseClick(p.find<QPushButton>("searchButton"), Qt::LeftButton);
    EXPECT_TRUE(p.page->browseGrid()->isVisible());
    EXPECT_EQ(p.page->browseGrid()->rowCount(), 4);
    // The phones column joins the mobile and fixed numbers with two spaces, as the phones field
    // does.
    EXPECT_EQ(p.page->browseGrid()->value(0, QStringLiteral("yddh")).toString(),
              QStringLiteral("13800000000  0571-1"));
    ASSERT_TRUE(p.page->browseGrid()->selectWhere(QStringLiteral("hykh"), QStringLiteral("200")));
    QTest::mouseClick(p.find<QPushButton>("browseOkButton"), Qt::LeftButton);
    // OK hides the list and loads the selected member into the fields.
    EXPECT_FALSE(p.page->browseGrid()->isVisible());
    EXPECT_EQ(p.field("memberName"), QStringLiteral("李四"));

    // A card typed while the list is open shows that member in place of the list.
    p.page->browseClicked();
    // Typing a card while the browse list is open closes the list.
    p.search(QStringLiteral("123"));
    EXPECT_FALSE(p.page->browseGrid()->isVisible());
    EXPECT_EQ(p.field("memberName"), QStringLiteral("张三"));
}

// A name or phone number several members share is never resolved to one of
// them: the cashier picks from the browse list filtered to them.
TEST(ConsumptionPage, ANameOrPhoneSeveralMembersShareIsChosenFromAList) {
    Page p;
    // Adds a discount-card member together with a usable card row, so that the lookup can find it.
    const auto member = [&p](const char* hykh, const char* hyxm, const char* yddh, const char* gddh) {
        p.t.exec(QStringLiteral("insert into hyxx (hykh,hyxm,klx,klxmc,kmc,hyjf,hyje,yddh,gddh)"
                                " values (?,?,'0','折扣卡','金卡',0,0,?,?)"),
                 {QString::fromLatin1(hykh), QString::fromUtf8(hyxm), QString::fromLatin1(yddh),
                  QString::fromLatin1(gddh)});
        p.t.exec(QStringLiteral("insert into hyzkk (hykh,kid,kzt) values (?,'02','可用')"), {QString::fromLatin1(hykh)});
    };
    // 501's mobile matches 13900000001 once the dashes are dropped, 502 has only a fixed line, and
    // 503's fixed line equals 501's mobile.
    member("501", "张三", "139-0000-0001", "");
    member("502", "张三", "", "0571-88886666");
    member("503", "孙七", " 13700000007 ", "13900000001");

    // Member 200 is shown first so that the test can check it stays on screen while the cashier is
    // still choosing.
    p.search(QStringLiteral("200"));
    p.search(QStringLiteral("张三"));
    EXPECT_TRUE(p.page->browseGrid()->isVisible());
    EXPECT_TRUE(p.page->choiceHint()->isVisible());
    // The seeded 123 is also named 张三, which makes three matches.
    EXPECT_EQ(p.page->choiceHint()->text(), QStringLiteral("有3位会员符合“张三”，请选择一位后按确定"));
    QStringList listed;
    for (int r = 0; r < p.page->browseGrid()->rowCount(); ++r)
        listed << p.page->browseGrid()->value(r, QStringLiteral("hykh")).toString();
    EXPECT_EQ(listed, (QStringList{"123", "501", "502"}));
    EXPECT_EQ(p.field("cardNo"), QStringLiteral("200")) << "nobody chosen yet";
    ASSERT_TRUE(p.page->browseGrid()->selectWhere(QStringLiteral("hykh"), QStringLiteral("502")));
    QTest::mouseClick(p.find<QPushButton>("browseOkButton"), Qt::LeftButton);
    EXPECT_EQ(p.field("cardNo"), QStringLiteral("502"));

    // A number that is no card number is looked up as a phone number: the
    // mobile number first (blanks and dashes do not count), then the fixed line.
    const struct {
        const char* typed;
        const char* card;
    } single[] = {{"13900000001", "501"}, {"0571 8888 6666", "502"}, {"13700000007", "503"}, {"孙七", "503"}};
    for (const auto& c : single) {
        p.search(QString::fromUtf8(c.typed));
        EXPECT_FALSE(p.page->browseGrid()->isVisible()) << c.typed;
        EXPECT_EQ(p.field("cardNo"), QString::fromLatin1(c.card)) << c.typed;
    }
    // The seeded members share one mobile number.
    p.search(QStringLiteral("13800000000"));
    // All four seeded members share 13800000000, so the list opens with four rows while 503, found
    // last, stays shown.
    EXPECT_TRUE(p.page->browseGrid()->isVisible());
    EXPECT_EQ(p.page->browseGrid()->rowCount(), 4);
    EXPECT_EQ(p.field("cardNo"), QStringLiteral("503"));
    // 浏览 shows every member again, without the hint.
    p.page->browseClicked();
    EXPECT_FALSE(p.page->choiceHint()->isVisible());
    // The full list has 7 rows: the 4 seeded members and the 3 added above.
    EXPECT_EQ(p.page->browseGrid()->rowCount(), 7);
    EXPECT_TRUE(p.t.prompter().shown().isEmpty()) << p.t.prompter().texts();
}

TEST(ConsumptionPage, UnusableCardShowsTheNoticeAndRefusesSales) {
    Page p;
    // Card 400 is the seeded member whose card is unusable.
    p.search(QStringLiteral("400"));
    EXPECT_TRUE(p.page->notice()->isVisible());
    EXPECT_TRUE(p.page->notice()->findChild<QLabel*>(QStringLiteral("noticeText"))->text() ==
                QStringLiteral("该会员状态不可用，或已到期。"));
    // The notice hides itself after six seconds.
    EXPECT_EQ(p.page->noticeTimer()->interval(), 6000);
    EXPECT_TRUE(p.t.prompter().shown().isEmpty()) << "the notice is not a message box";
    p.page->noticeTimer()->start(1);  // the notice's own timer, without waiting its six seconds
    EXPECT_TRUE(QTest::qWaitFor([&p] { return !p.page->notice()->isVisible(); }));

    // Each action is refused with its own message, and no sale entry is opened.
    p.page->addSaleClicked();
    p.page->modifySaleClicked();
    p.page->deleteSaleClicked();
    EXPECT_EQ(p.t.prompter().texts(), (QStringList{QStringLiteral("该卡会员不可用，不能消费！"),
                                                   QStringLiteral("该卡会员不可用，不能修改消费！"),
                                                   QStringLiteral("该卡会员不可用，不能删除消费！")}));
    EXPECT_TRUE(p.opened.isEmpty());
}

TEST(ConsumptionPage, AfterClearEveryActionAsksForAMember) {
    Page p;
    p.search(QStringLiteral("123"));
    QTest::mouseClick(p.find<QPushButton>("clearButton"), Qt::LeftButton);
    EXPECT_TRUE(p.field("cardNo").isEmpty());
    EXPECT_TRUE(p.field("memberName").isEmpty());
    EXPECT_EQ(p.page->salesGrid()->rowCount(), 0);
    EXPECT_EQ(p.t.session().CurrentCardKind, QStringLiteral("0")) << "kept for the sale windows";
    // With no member shown, each action asks for one instead of opening anything.
    p.page->addSaleClicked();
    p.page->modifySaleClicked();
    p.page->deleteSaleClicked();
    EXPECT_EQ(p.t.prompter().texts(), (QStringList{QStringLiteral("不能增加消费，请选择会员"),
                                                   QStringLiteral("不能修改消费，请选择会员"),
                                                   QStringLiteral("不能删除消费，请选择会员")}));
    EXPECT_TRUE(p.opened.isEmpty());
}

TEST(ConsumptionPage, DeniedKeysOpenNothing) {
    const struct {
        const char* key;
        const char* button;
    } cases[] = {{"hycx", "searchButton"},  {"hycx", "browseButton"},  {"zjhy", "addMemberButton"},
                 {"zjxf", "addSaleButton"}};
    for (const auto& c : cases) {
        // A fresh page for each case keeps exactly one message in the prompter.
        Page p;
        p.search(QStringLiteral("123"));
        // The right is removed only after a member is loaded, so the refusal comes from the
        // permission and not from a missing member.
        p.t.session().Permissions[QString::fromLatin1(c.key)] = QStringLiteral("0");
        // With the search box empty, the search button would browse, and hycx guards both the
        // search and the browse button.
        p.page->searchEdit()->clear();
        QTest::mouseClick(p.find<QPushButton>(c.button), Qt::LeftButton);
        EXPECT_EQ(p.t.prompter().texts(), QStringList{QStringLiteral("对不起，您没有该权限！")}) << c.button;
        EXPECT_TRUE(p.opened.isEmpty()) << c.button;
        EXPECT_FALSE(p.page->browseGrid()->isVisible()) << c.button;
    }
    Page p;
    p.search(QStringLiteral("123"));
    p.t.session().Permissions[QStringLiteral("scxf")] = QStringLiteral("0");
    // Deleting is guarded by its own key, scxf.
    p.page->deleteSaleClicked();
    EXPECT_EQ(p.t.prompter().texts(), QStringList{QStringLiteral("对不起，您没有该权限！")});
}

TEST(ConsumptionPage, SalesAndTheirLinesWithFooters) {
    Page p;
    p.addSale("2026120110001", "200", 30, 30, 0);
    p.addSale("2026120110002", "200", 45.5, 45.5, 0);
    p.addLine("2026120110002", "1001", 10, 2, 18);
    p.addLine("2026120110002", "9999", 27.5, 1, 27.5);  // goods since taken out of the catalogue
    p.search(QStringLiteral("200"));
    DataGrid* sales = p.page->salesGrid();
    EXPECT_EQ(sales->rowCount(), 2);
    EXPECT_EQ(p.field("saleCount"), QStringLiteral("2"));
    EXPECT_EQ(sales->footerText(QStringLiteral("xfrq")), QStringLiteral("合计："));
    // The amount footer sums both sales, 30 + 45.5 = 75.5, and the points footer sums 2 + 2 = 4.
    EXPECT_EQ(sales->footerText(QStringLiteral("xfje")), QStringLiteral("75.5"));
    EXPECT_EQ(sales->footerText(QStringLiteral("sdjf")), QStringLiteral("4"));

    // Selecting the second sale loads its two lines; 洗发水 is the seeded name of goods 1001.
    sales->selectRow(1);
    DataGrid* lines = p.page->linesGrid();
    EXPECT_EQ(lines->rowCount(), 2);
    EXPECT_EQ(lines->value(0, QStringLiteral("spmc")).toString(), QStringLiteral("洗发水"));
    EXPECT_EQ(lines->footerText(QStringLiteral("spmc")), QStringLiteral("合计："));
    // Line columns are keyed with their table prefix, as in a.sl; the quantities sum to 2 + 1 = 3
    // and the amounts to 18 + 27.5 = 45.5.
    EXPECT_EQ(lines->footerText(QStringLiteral("a.sl")), QStringLiteral("3"));
    EXPECT_EQ(lines->footerText(QStringLiteral("hjje")), QStringLiteral("45.5"));
    sales->selectRow(0);
    // The first sale has no lines, so selecting it empties the lines grid.
    EXPECT_EQ(lines->rowCount(), 0);

    const QMenu* menu = p.page->salesMenu();
    QStringList texts;
    for (const QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"删除当前消费", "增加消费", "修改消费", "会员退货", "打印小票", "-", "兑换商品"}));
}

TEST(ConsumptionPage, DeletingASaleGivesTheCardBackOnlyItsOwnPart) {
    Page p;
    // The sale of 100 was paid 60 from the card and 40 in cash, and it sold 5 units of goods 1002.
    p.addSale("2026120110001", "200", 100, 60, 40);
    p.addLine("2026120110001", "1002", 20, 5, 100);
    p.search(QStringLiteral("200"));
    // Answering no to the confirmation leaves the sale in place.
    p.t.prompter().answer({false});
    p.page->deleteSaleClicked();
    EXPECT_EQ(p.t.count(QStringLiteral("xfxx")), 1) << "cancelled";

    p.page->deleteSaleClicked();
    EXPECT_EQ(p.t.prompter().texts(),
              (QStringList{QStringLiteral("是否删除该消费信息？"), QStringLiteral("是否删除该消费信息？")}));
    EXPECT_EQ(p.t.count(QStringLiteral("xfxx")), 0);
    EXPECT_EQ(p.t.count(QStringLiteral("xfsp")), 0);
    // Only the card part is refunded, 150 + 60 = 210, not the whole 100; goods 1002's stock then
    // goes up by the 5 units sold, to 55.
    EXPECT_EQ(p.t.scalar(QStringLiteral("select knje from hyxx where hykh='200'")).toDouble(), 210);
    EXPECT_EQ(p.t.scalar(QStringLiteral("select sl from sp where id='1002'")).toDouble(), 55);
    EXPECT_EQ(p.field("balance"), QStringLiteral("210")) << "the page shows the member as now";
    EXPECT_EQ(p.page->salesGrid()->rowCount(), 0);
}

TEST(ConsumptionPage, DeletingASaleWhosePointsWereSpentAsksWithTheFigures) {
    Page p;
    p.addSale("2026120110002", "123", 50, 0, 50);  // 2 points, all but 1 spent since
    p.t.exec(QStringLiteral("update hyxx set hyjf=1 where hykh='123'"));
    p.search(QStringLiteral("123"));
    // Taking the earned 2 points off the 1 left gives 1 − 2 = −1, and the question states both
    // figures.
    const QString question = QStringLiteral("该消费所得的2分已被使用，删除后会员积分将由1分变为-1分。是否仍然删除？");
    // The first answer confirms the delete, and the second declines once the points warning is
    // shown.
    p.t.prompter().answer({true, false});
    p.page->deleteSaleClicked();
    EXPECT_EQ(p.t.prompter().texts(), (QStringList{QStringLiteral("是否删除该消费信息？"), question}));
    EXPECT_EQ(p.t.count(QStringLiteral("xfxx")), 1) << "the operator kept the sale";

    p.t.prompter().answer({true, true});
    p.page->deleteSaleClicked();
    EXPECT_EQ(p.t.count(QStringLiteral("xfxx")), 0);
    // The points balance is allowed to go below zero, to −1.
    EXPECT_EQ(p.field("balance"), QStringLiteral("-1"));
}

TEST(ConsumptionPage, NotesToggleTakeTheTimeAndAreStored) {
    Page p;
    QPushButton* toggle = p.find<QPushButton>("notesToggle");
    // Without a member there is nothing to keep the notes on.
    p.page->saveNotesClicked();
    EXPECT_EQ(p.t.prompter().lastText(), QStringLiteral("不能保存备注，请选择会员"));

    p.search(QStringLiteral("123"));
    // The toggle swaps the sales view for the notes and changes its own caption.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QPlainTextEdit* notes = p.find<QPlainTextEdit>("notesEdit");
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(toggle->text(), QStringLiteral("查看消费"));
    // F2 adds the current time on a new line after the seeded note, which makes two lines.
    QTest::keyClick(notes, Qt::Key_F2);
    const QStringList lines = notes->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(QDateTime::fromString(lines[1], QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()) << lines[1];

    notes->setPlainText(QStringLiteral("  喜欢玫瑰 \n"));
    // Blanks and the trailing newline are trimmed before the notes are stored.
    QTest::mouseClick(p.find<QPushButton>("saveNotesButton"), Qt::LeftButton);
    EXPECT_EQ(p.t.prompter().lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(p.t.scalar(QStringLiteral("select bzxx from hyxx where hykh='123'")).toString(),
              QStringLiteral("喜欢玫瑰"));
    QTest::mouseClick(p.find<QPushButton>("notesBackButton"), Qt::LeftButton);
    EXPECT_FALSE(notes->isVisible());
    EXPECT_EQ(toggle->text(), QStringLiteral("查看备注"));
}

TEST(ConsumptionPage, StartingASaleHandsTheMemberBoxOverAndRefreshesAfterASale) {
    Page p;
    p.search(QStringLiteral("123"));
    QTest::mouseClick(p.find<QPushButton>("addSaleButton"), Qt::LeftButton);
    ASSERT_TRUE(p.lastEntry);
    // A discount card hands over its points and its discount rate as figures, with the bare rate
    // 0.8 kept separately.
    EXPECT_EQ(p.lastEntry->cardKind, QStringLiteral("0"));
    EXPECT_EQ(p.lastEntry->level, QStringLiteral("金卡"));
    EXPECT_EQ(p.lastEntry->firstFigure, QStringLiteral("120分"));
    EXPECT_EQ(p.lastEntry->secondFigure, QStringLiteral("0.8折"));
    EXPECT_EQ(p.lastEntry->rate, QStringLiteral("0.8"));

    // The replacement opener acts like a saved sale: it changes the card balance and sets
    // ConsumptionSaved, which makes the page reload the member.
    p.page->openSaleEntry = [&p](const SaleEntryMember& m, QWidget*) {
        p.lastEntry = m;
        p.t.exec(QStringLiteral("update hyxx set knje=99 where hykh='200'"));
        p.t.session().ConsumptionSaved = 1;
    };
    p.search(QStringLiteral("200"));
    p.page->addSaleClicked();
    // A stored-money card hands over its level joined with its discount, and the bare level
    // separately.
    EXPECT_EQ(p.lastEntry->level, QStringLiteral("金卡0.8折"));
    EXPECT_EQ(p.lastEntry->firstCaption, QStringLiteral("卡内余额："));
    EXPECT_EQ(p.lastEntry->firstFigure, QStringLiteral("150"));
    EXPECT_EQ(p.lastEntry->secondFigure, QStringLiteral("0"));
    EXPECT_EQ(p.lastEntry->levelName, QStringLiteral("金卡"));
    // The balance shown is the reloaded 99, not the 150 handed to the entry, and focus goes back
    // to the search box.
    EXPECT_EQ(p.field("balance"), QStringLiteral("99"));
    EXPECT_EQ(p.page->focusWidget(), p.page->searchEdit());
}
