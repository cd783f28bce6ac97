/*
 * Exercises operator management through AddOperator, ModifyOperator, DeleteOperator and
 * LoadPermissions, and through the TFrmGLYSZ dialog and the TFrmQTSZ list page that call them.
 * Each test starts from a fresh TestDatabase that already holds operator 0001 named admin with its
 * qx row, so adding one operator gives two rows per table. Permissions travel as a list of flags
 * in PermissionKeyList order, and the dialog's boxes follow that same order. Refusals come back
 * either as Outcome messages or as texts recorded by the test prompter when a page shows them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "core/login.h"
#include "core/passwords.h"
#include "core/permissions.h"
#include "core/session.h"
#include "settings/TFrmGLYSZ.h"
#include "settings/TFrmQTSZ.h"
#include "settings/operators.h"
#include "support/test_db.h"
#include "widgets/data_grid.h"

namespace {

// Builds a flag list as long as PermissionKeyList with only the given positions set. For example,
// only({0, 4}) sets the first and fifth keys, and only({}) grants nothing. Positions must lie
// below the key count.
QList<bool> only(std::initializer_list<int> positions) {
    QList<bool> flags(PermissionKeyList().size(), false);
    for (int p : positions) flags[p] = true;
    return flags;
}

// Uses the same text for the password and its confirmation, so the match check never refuses. The
// default is an empty password, which ModifyOperator treats as keeping the stored one.
OperatorInput input(const QString& id, const QString& name, const QString& password = {},
                    QList<bool> flags = only({})) {
    return {id, name, password, password, flags};
}

// Reads the raw mm column, which holds a hash rather than the typed text.
QString storedPassword(TestDatabase& t, const QString& id) {
    return t.scalar(QStringLiteral("select mm from gly where id=?"), {id}).toString();
}

}  // namespace

// All cases share one database whose only added row is 0002. Each case expects the first refusal
// in check order: number, then name, then password mismatch, then duplicate number, then duplicate
// name. Input is trimmed before the duplicate checks, so " 0002 " and " 小李 " collide, while "abc"
// and "abc " still count as different passwords. The admin case hits the number check before the
// name check.
TEST(Operators, DialogChecksInOrder) {
    TestDatabase t;
    ASSERT_TRUE(AddOperator(t.db(), input(QStringLiteral("0002"), QStringLiteral("小李"))));
    const struct {
        OperatorInput in;
        const char* message;
    } cases[] = {
        {{" ", "", "a", "b", only({})}, "编号不能为空！"},
        {{"0003", " ", "a", "b", only({})}, "用户名不能为空！"},
        {{"0003", "小王", "abc", "abc ", only({})}, "用户密码不一致！"},
        {{" 0002 ", "小王", "", "", only({})}, "用户编号重复请重新输入"},
        {{"0003", " 小李 ", "", "", only({})}, "用户名重复请重新输入"},
        {{"0001", "admin", "", "", only({})}, "用户编号重复请重新输入"},
    };
    // The case message is streamed as well, so a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(AddOperator(t.db(), c.in).message(), QString::fromUtf8(c.message)) << c.message;
    // No refused case adds a row: the only rows are admin and 0002, in both tables.
    EXPECT_EQ(t.count(QStringLiteral("gly")), 2);
    EXPECT_EQ(t.count(QStringLiteral("qx")), 2);
}

TEST(Operators, EachBoxWritesItsOwnColumn) {
    TestDatabase t;
    // Captions are looked up by text and mapped to keys, which pins the column each listed caption
    // writes regardless of its position.
    const QStringList keys = PermissionKeyList();
    const QStringList captions = PermissionCaptions();
    ASSERT_EQ(keys.size(), 37);  // the 36 of the first layout and 打开钱箱
    for (const auto& [caption, key] : {std::pair{"会员换卡", "hyzz"},
                                       {"会员转账", "hykzx"},
                                       {"修改会员积分", "qkrz"},
                                       {"增加消费", "zjxf"},
                                       {"员工提成统计", "ygtctj"},
                                       {"打开钱箱", "dkqx"}})
        EXPECT_EQ(keys.value(captions.indexOf(QString::fromUtf8(caption))), QLatin1String(key)) << caption;

    // Ticking the i-th box of the dialog sets exactly the i-th column.
    TFrmGLYSZ dialog(t.ctx(), nullptr);
    ASSERT_EQ(dialog.permissionBoxes().size(), 37);
    dialog.findChild<QLineEdit*>(QStringLiteral("edtId"))->setText(QStringLiteral("0005"));
    dialog.findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(QStringLiteral("收银"));
    // Boxes 10, 11, 29 and 36 are ticked. By the expectation below, they map to hyzz, hykzx, qkrz
    // and dkqx.
    for (int i : {10, 11, 29, 36}) dialog.permissionBoxes()[i]->setChecked(true);
    // Box texts must equal the captions in order, which ties box i to key i.
    for (int i = 0; i < 37; ++i) EXPECT_EQ(dialog.permissionBoxes()[i]->text(), captions[i]);
    dialog.save();
    // Saved on the session counts successful saves made through the dialog.
    EXPECT_EQ(t.session().Saved, 1);
    const QHash<QString, QString> stored = LoadPermissions(t.db(), QStringLiteral("0005"));
    QStringList granted;
    for (const QString& key : keys)
        if (stored.value(key) == QLatin1String("1")) granted << key;
    EXPECT_EQ(granted, (QStringList{"hyzz", "hykzx", "qkrz", "dkqx"}));
    // zjxf's caption was checked in the lookup above but not ticked, so its column must read 0.
    EXPECT_EQ(t.scalar(QStringLiteral("select zjxf from qx where glyid='0005'")).toString(),
              QStringLiteral("0"));
}

TEST(Operators, PasswordsAreStoredHashedAndEmptyFieldsKeepThem) {
    TestDatabase t;
    // The password has spaces around it.
    ASSERT_TRUE(
        AddOperator(t.db(), input(QStringLiteral("0002"), QStringLiteral("小李"), QStringLiteral(" pw1 "))));
    const QString first = storedPassword(t, QStringLiteral("0002"));
    EXPECT_TRUE(IsPasswordHash(first));
    EXPECT_TRUE(PasswordMatches(first, QStringLiteral("pw1")));  // stored trimmed
    // Logging in by name with the trimmed password succeeds.
    EXPECT_TRUE(
        Login(t.db(), QStringLiteral("小李"), QStringLiteral("pw1"), QDateTime::currentDateTime()).outcome);

    // An empty password on modify must leave the hash byte for byte as it was.
    ASSERT_TRUE(ModifyOperator(t.db(), QStringLiteral("0002"),
                               input(QStringLiteral("0002"), QStringLiteral("小李"))));
    EXPECT_EQ(storedPassword(t, QStringLiteral("0002")), first);

    ASSERT_TRUE(ModifyOperator(t.db(), QStringLiteral("0002"),
                               input(QStringLiteral("0002"), QStringLiteral("小李"), QStringLiteral("new"))));
    EXPECT_TRUE(PasswordMatches(storedPassword(t, QStringLiteral("0002")), QStringLiteral("new")));

    // The dialog never shows what is stored.
    TFrmGLYSZ dialog(t.ctx(), QStringLiteral("0002"), nullptr);
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("edtPassword"))->text().isEmpty());
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("edtConfirmation"))->text().isEmpty());
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("edtName"))->text(), QStringLiteral("小李"));
}

TEST(Operators, ANewNumberTakesThePermissionRowAlong) {
    TestDatabase t;
    ASSERT_TRUE(AddOperator(t.db(), input(QStringLiteral("0002"), QStringLiteral("小李"), {}, only({0, 4}))));
    ASSERT_TRUE(AddOperator(t.db(), input(QStringLiteral("0003"), QStringLiteral("小王"))));
    // Renumbering 0002 to the existing 0003 is refused with the duplicate-number message.
    EXPECT_EQ(
        ModifyOperator(t.db(), QStringLiteral("0002"), input(QStringLiteral("0003"), QStringLiteral("小李")))
            .message(),
        QStringLiteral("用户编号重复请重新输入"));

    // After the renumber, no row under the old id remains in either table. The qx row moves to
    // 0009 and holds the newly given flags.
    ASSERT_TRUE(ModifyOperator(t.db(), QStringLiteral("0002"),
                               input(QStringLiteral("0009"), QStringLiteral("李四"), {}, only({0, 5}))));
    EXPECT_EQ(t.count(QStringLiteral("gly"), QStringLiteral("id='0002'")), 0);
    EXPECT_EQ(t.count(QStringLiteral("qx"), QStringLiteral("glyid='0002'")), 0);
    EXPECT_EQ(t.scalar(QStringLiteral("select glymc from gly where id='0009'")).toString(),
              QStringLiteral("李四"));
    // Three columns are concatenated, so "101" means zjxf and zjhy are set and hycx is clear.
    EXPECT_EQ(t.scalar(QStringLiteral("select zjxf||hycx||zjhy from qx where glyid='0009'")).toString(),
              QStringLiteral("101"));

    // An operator without a permission row gets one.
    t.exec(QStringLiteral("delete from qx where glyid='0003'"));
    ASSERT_TRUE(ModifyOperator(t.db(), QStringLiteral("0003"),
                               input(QStringLiteral("0003"), QStringLiteral("小王"), {}, only({35}))));
    // Position 35 is expected to write ygtctj in the recreated row.
    EXPECT_EQ(t.scalar(QStringLiteral("select ygtctj from qx where glyid='0003'")).toString(),
              QStringLiteral("1"));
}

TEST(Operators, AdminKeepsNumberNameAndPermissions) {
    TestDatabase t;
    // The request tries to renumber, rename and revoke everything, but only the password "s3"
    // takes effect.
    ASSERT_TRUE(ModifyOperator(
        t.db(), QStringLiteral("0001"),
        input(QStringLiteral("0099"), QStringLiteral("boss"), QStringLiteral("s3"), only({}))));
    EXPECT_EQ(t.scalar(QStringLiteral("select id||glymc from gly where id='0001'")).toString(),
              QStringLiteral("0001admin"));
    EXPECT_TRUE(PasswordMatches(storedPassword(t, QStringLiteral("0001")), QStringLiteral("s3")));
    // Every value loaded for 0001 is still "1", even though only({}) was sent.
    for (const QString& v : LoadPermissions(t.db(), QStringLiteral("0001")))
        EXPECT_EQ(v, QStringLiteral("1"));

    EXPECT_EQ(DeleteOperator(t.db(), QStringLiteral("0001")).message(),
              QStringLiteral("对不起，默认管理员不能删除！"));
    // The admin is the only row, so it must still be there.
    EXPECT_EQ(t.count(QStringLiteral("gly")), 1);

    TFrmGLYSZ dialog(t.ctx(), QStringLiteral("0001"), nullptr);
    EXPECT_FALSE(dialog.findChild<QLineEdit*>(QStringLiteral("edtId"))->isEnabled());
    EXPECT_FALSE(dialog.findChild<QLineEdit*>(QStringLiteral("edtName"))->isEnabled());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("chkAll"))->isEnabled());
    // The first box stands for all permission boxes.
    EXPECT_FALSE(dialog.permissionBoxes().first()->isEnabled());
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("edtPassword"))->isEnabled());
}

TEST(Operators, SelectAllTicksAndUnticksEveryBox) {
    TestDatabase t;
    TFrmGLYSZ dialog(t.ctx(), nullptr);
    auto* all = dialog.findChild<QCheckBox*>(QStringLiteral("chkAll"));
    // Clicking chkAll twice toggles every box on and then off.
    all->click();
    for (QCheckBox* box : dialog.permissionBoxes()) EXPECT_TRUE(box->isChecked());
    all->click();
    for (QCheckBox* box : dialog.permissionBoxes()) EXPECT_FALSE(box->isChecked());
}

TEST(OperatorList, DeleteAsksAndRefusesTheAdmin) {
    TestDatabase t;
    ASSERT_TRUE(AddOperator(t.db(), input(QStringLiteral("0002"), QStringLiteral("小李"))));
    TFrmQTSZ page(t.ctx(), nullptr);
    auto* grid = page.findChild<DataGrid*>(QStringLiteral("gridOperators"));
    // The grid lists admin and 0002.
    ASSERT_EQ(grid->rowCount(), 2);

    // Deleting the admin is refused with a prompt under the caption 提示.
    ASSERT_TRUE(grid->selectWhere(QStringLiteral("glymc"), QStringLiteral("admin")));
    page.deleteOperator();
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("对不起，默认管理员不能删除！"));
    EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("提示"));

    ASSERT_TRUE(grid->selectWhere(QStringLiteral("id"), QStringLiteral("0002")));
    // Queued prompter answers drive the confirmation. An answer of false keeps both rows, and true
    // removes the operator, its qx row and its grid row.
    t.prompter().answer({false});
    page.deleteOperator();
    EXPECT_EQ(t.count(QStringLiteral("gly")), 2);
    t.prompter().answer({true});
    page.deleteOperator();
    EXPECT_EQ(t.count(QStringLiteral("gly")), 1);
    EXPECT_EQ(t.count(QStringLiteral("qx"), QStringLiteral("glyid='0002'")), 0);
    EXPECT_EQ(grid->rowCount(), 1);
}

TEST(OperatorList, ButtonsNeedTheOperatorPermission) {
    TestDatabase t;
    ASSERT_TRUE(AddOperator(t.db(), input(QStringLiteral("0002"), QStringLiteral("小李"))));
    // With czysz set to "0", add, modify, grid activation and delete each show the refusal once,
    // giving four texts, and nothing is deleted.
    t.session().Permissions.insert(QStringLiteral("czysz"), QStringLiteral("0"));
    TFrmQTSZ page(t.ctx(), nullptr);
    auto* grid = page.findChild<DataGrid*>(QStringLiteral("gridOperators"));
    ASSERT_TRUE(grid->selectWhere(QStringLiteral("id"), QStringLiteral("0002")));
    // Clearing here means only texts from the four actions below are counted.
    t.prompter().clear();
    page.addOperator();
    page.modifyOperator();
    emit grid->activated(grid->currentRow());
    page.deleteOperator();
    EXPECT_EQ(t.prompter().texts(), QStringList(4, QStringLiteral("对不起，您没有该权限！")));
    EXPECT_EQ(t.count(QStringLiteral("gly")), 2);
}

TEST(Operators, DialogShowsRefusalsAndStaysOpen) {
    TestDatabase t;
    ASSERT_TRUE(
        AddOperator(t.db(), input(QStringLiteral("0002"), QStringLiteral("小李"), QStringLiteral("pw"))));
    const QString before = storedPassword(t, QStringLiteral("0002"));
    TFrmGLYSZ dialog(t.ctx(), QStringLiteral("0002"), nullptr);
    // Only the password is filled, so the empty confirmation does not match it.
    dialog.findChild<QLineEdit*>(QStringLiteral("edtPassword"))->setText(QStringLiteral("new"));
    // Saved is reset so the check sees only this save.
    t.session().Saved = 0;
    dialog.save();
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("用户密码不一致！"));
    EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("错误"));
    EXPECT_EQ(t.session().Saved, 0);
    // The refused save leaves the stored hash unchanged.
    EXPECT_EQ(storedPassword(t, QStringLiteral("0002")), before);
}
