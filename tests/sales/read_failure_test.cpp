#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

#include "sales/TFrmADDHYXF.h"
#include "sales/TFrmHYXF.h"
#include "sales/TFrmYGTC.h"
#include "sales/commission.h"
#include "sales/consumption_page.h"
#include "sales/sale_fixture.h"
#include "sales/sale_window_fixture.h"
#include "widgets/data_grid.h"

namespace {

bool readFailureShown(TestDatabase& t) {
    return t.prompter().lastText().startsWith(QStringLiteral("数据库读取失败：")) &&
           t.prompter().lastCaption() == QStringLiteral("错误");
}

}  // namespace

// A shop with a sale of a stored-value member stored, and an entry with one
// line ready for the next sale.
struct ShopWithSale : SaleFixture {
    ShopWithSale() {
        SetUp();
        addGoods(QStringLiteral("1001"), QStringLiteral("洗发水"), 10, 5);
        addDiscountMember(QStringLiteral("123"), 0, 0, QStringLiteral("普通会员"), true);
        addStoredMember(QStringLiteral("200"), 100);
        t.exec(QStringLiteral("insert into zkk (id,kmc,zkl,sx,xx) values ('02','金卡',0.8,0,499)"));
        t.exec(QStringLiteral("insert into ygxx (id,ygmc) values (1,'小王')"));
        setOptions(QStringLiteral("sfyxxs=0"));
        addLine(entry, QStringLiteral("1001"), 1);
        const SaleResult stored = settle(entry, QStringLiteral("200"), QStringLiteral("10"));
        EXPECT_TRUE(stored.outcome) << stored.outcome.displayText();
        storedSale = stored.saleId;
    }
    void TestBody() override {}
    using SaleFixture::request;
    using SaleFixture::settle;
    using SaleFixture::t;

    SaleEntry entry;
    QString storedSale;
};

// A sale, a deletion or a stock check that cannot read what it decides on
// says so and writes nothing; none of them goes on with defaults or an
// empty list in place of what it could not read.
TEST(SaleReadFailure, OperationsReportTheFailedReadAndChangeNothing) {
    using Run = std::function<Outcome(ShopWithSale&)>;
    const Run sellDiscount = [](ShopWithSale& s) {
        return s.settle(s.entry, QStringLiteral("123"), QStringLiteral("10")).outcome;
    };
    const Run sellStored = [](ShopWithSale& s) {
        return s.settle(s.entry, QStringLiteral("200"), QStringLiteral("10")).outcome;
    };
    const Run planDiscount = [](ShopWithSale& s) {
        return PlanSale(s.t.db(), s.request(QStringLiteral("123"), QStringLiteral("10")), s.entry).outcome;
    };
    const Run deleteSale = [](ShopWithSale& s) { return DeleteSale(s.t.db(), s.storedSale); };
    const Run checkStock = [](ShopWithSale& s) {
        return CheckStock(s.t.db(), s.entry, QStringLiteral("1001"), 1);
    };
    const Run employees = [](ShopWithSale& s) {
        Outcome read = Outcome::ok();
        LoadCommissionEmployees(s.t.db(), &read);
        return read;
    };
    const Run shares = [](ShopWithSale& s) {
        Outcome read = Outcome::ok();
        LoadCommissionShares(s.t.db(), QStringLiteral("1001"), &read);
        return read;
    };
    const struct {
        const char* table;  // dropped
        Run run;
    } cases[] = {
        {"njfsz", planDiscount},  // sale options and points options
        {"jf", sellDiscount},     // the default points rule
        {"jfje", sellDiscount},   // the points threshold
        {"tssp", sellDiscount},   // special goods
        {"zkk", sellDiscount},    // the level a card following its points moves to
        {"xfxx", sellDiscount},   // the day's sale numbers
        {"czk", sellStored},      // the stored-value scheme
        {"xfsp", deleteSale},     // the lines whose goods go back into stock
        {"njfsz", checkStock},    // whether sales without stock are allowed
        {"sp", checkStock},      {"ygxx", employees}, {"sp", shares},
    };
    for (const auto& c : cases) {
        ShopWithSale shop;
        shop.t.exec(QStringLiteral("drop table %1").arg(QLatin1String(c.table)));
        const QString before = shop.t.dump();
        const Outcome outcome = c.run(shop);
        EXPECT_EQ(outcome.kind(), Outcome::Kind::ReadError) << c.table << ": " << outcome.displayText();
        EXPECT_TRUE(outcome.displayText().startsWith(QStringLiteral("数据库读取失败："))) << c.table;
        EXPECT_EQ(shop.t.dump(), before) << c.table;
    }
}

// The sale windows say so when what they show could not be read, and do not
// offer to go on with it.
TEST(SaleReadFailure, WindowsSayTheReadFailedAndOfferNothingOnIt) {
    const struct {
        const char* table;  // dropped after the member was read
        std::function<std::unique_ptr<QWidget>(TestDatabase&, const SaleEntryMember&)> open;
        const char* disabledButton;
    } cases[] = {
        {"njfsz",
         [](TestDatabase& t, const SaleEntryMember& m) { return std::make_unique<TFrmADDHYXF>(t.ctx(), m); },
         "settleButton"},
        {"jf",
         [](TestDatabase& t, const SaleEntryMember& m) { return std::make_unique<TFrmADDHYXF>(t.ctx(), m); },
         "settleButton"},
        {"ygxx",
         [](TestDatabase& t, const SaleEntryMember&) {
             SaleLine line;
             line.spid = QStringLiteral("1001");
             return std::make_unique<TFrmYGTC>(t.ctx(), line, QString(), QStringLiteral("123"));
         },
         "addButton"},
        {"sp",
         [](TestDatabase& t, const SaleEntryMember&) {
             SaleLine line;
             line.spid = QStringLiteral("1001");
             return std::make_unique<TFrmYGTC>(t.ctx(), line, QString(), QStringLiteral("123"));
         },
         "addButton"},
    };
    for (const auto& c : cases) {
        TestDatabase t;
        SeedShop(t);
        const std::optional<ConsumptionMember> member = FindMemberByCard(t.db(), QStringLiteral("123"));
        ASSERT_TRUE(member);
        t.exec(QStringLiteral("drop table %1").arg(QLatin1String(c.table)));
        const QString before = t.dump();
        const std::unique_ptr<QWidget> window = c.open(t, SaleEntryMember::from(*member));
        EXPECT_TRUE(readFailureShown(t)) << c.table << ": " << t.prompter().lastText();
        auto* button = window->findChild<QPushButton*>(QLatin1String(c.disabledButton));
        ASSERT_NE(button, nullptr) << c.table;
        EXPECT_FALSE(button->isEnabled()) << c.table;
        // The key of the button does not go round it.
        t.prompter().clear();
        if (auto* entry = qobject_cast<TFrmADDHYXF*>(window.get())) {
            entry->runPayment = [](double, std::optional<double>) { return true; };
            QTest::keyClick(entry, Qt::Key_F5);
            EXPECT_TRUE(t.prompter().texts().isEmpty()) << c.table;
        }
        EXPECT_EQ(t.dump(), before) << c.table;
    }
}

// The sales list that could not be read is not counted as no sales.
TEST(SaleReadFailure, SalesListThatCouldNotBeReadKeepsTheMembersCount) {
    TestDatabase t;
    SeedShop(t);
    t.exec(
        QStringLiteral("insert into xfxx (id,hykh,xfrq,xfje) values ('2026120110001','123','2026-12-01',10),"
                       " ('2026120110002','123','2026-12-01',20)"));
    t.exec(QStringLiteral("alter table xfxx rename column bz to bz_gone"));
    TFrmHYXF page(t.ctx(), nullptr);
    page.show();
    ASSERT_TRUE(page.CxHuiyuanXinXi(QStringLiteral("123")));
    auto* grid = page.findChild<DataGrid*>(QStringLiteral("salesGrid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->readFailure().startsWith(QStringLiteral("数据库读取失败："))) << grid->readFailure();
    EXPECT_EQ(Find<QLineEdit>(&page, "saleCount")->text(), QStringLiteral("2"));
}

// 兑换商品 reads the member again first; when that read fails the exchange
// is not opened on the figures shown before.
TEST(SaleReadFailure, ExchangeIsNotOpenedOnAMemberThatCouldNotBeReadAgain) {
    TestDatabase t;
    SeedShop(t);
    int exchanges = 0;
    ConsumptionPageOpeners openers;
    openers.exchange = [&exchanges](const ConsumptionMember&, QWidget*) { ++exchanges; };
    TFrmHYXF page(t.ctx(), nullptr, std::move(openers));
    page.show();
    ASSERT_TRUE(page.CxHuiyuanXinXi(QStringLiteral("123")));
    t.exec(QStringLiteral("drop table hyzkk"));
    Click(&page, "exchangeButton");
    EXPECT_TRUE(readFailureShown(t)) << t.prompter().lastText();
    EXPECT_EQ(exchanges, 0);
}
