/*
 * Defines the fixed permission keys, the cash drawer's key and the captions, and reads an
 * operator's flags from the qx table. Keys and captions are matched by position: the list is the
 * 36 comma-separated keys followed by dkqx, and PermissionCaptions holds 37 captions in that same
 * order, so a key added or moved in one list must be added or moved in the other.
 */
#include "core/permissions.h"

#include "core/data_module.h"
#include "core/outcome.h"

const QString& PermissionKeyText() {
    // The order of this text is the column order of the first layout; positions here pair with
    // PermissionCaptions.
    static const QString text = QStringLiteral(
        "zjxf,xgxf,scxf,dhsp,hycx,zjhy,xghy,schy,hykgs,hykqxgs,hyzz,hykzx,zjtx,xgtx,sctx,txcx,hyqktj,hyxfbb,"
        "hycztj,hymxcx,tjtb,hyksz,spsz,czysz,qtsz,sjbfhf,jfsz,dhsptj,ckrz,qkrz,sptjb,spjhtj,spxftj,ecxf,ygsz,"
        "ygtctj");
    return text;
}

const QString& CashDrawerPermission() {
    static const QString key = QStringLiteral("dkqx");
    return key;
}

// The drawer's key is appended last, so the first 36 positions keep the first layout's order.
QStringList PermissionKeyList() { return PermissionKeyText().split(QLatin1Char(',')) << CashDrawerPermission(); }

QStringList PermissionCaptions() {
    return {
        QStringLiteral("增加消费"),     QStringLiteral("修改消费"),     QStringLiteral("删除消费"),
        QStringLiteral("兑换商品"),     QStringLiteral("会员查询"),     QStringLiteral("增加会员信息"),
        QStringLiteral("修改会员信息"), QStringLiteral("删除会员"),     QStringLiteral("会员卡挂失"),
        QStringLiteral("会员卡取消挂失"), QStringLiteral("会员换卡"),   QStringLiteral("会员转账"),
        QStringLiteral("增加提醒内容"), QStringLiteral("修改提醒内容"), QStringLiteral("删除提醒内容"),
        QStringLiteral("短信发送"),     QStringLiteral("会员情况统计"), QStringLiteral("会员消费报表"),
        QStringLiteral("会员充值统计"), QStringLiteral("库存商品查询"), QStringLiteral("综合统计"),
        QStringLiteral("会员卡设置"),   QStringLiteral("商品设置"),     QStringLiteral("操作员设置"),
        QStringLiteral("其他设置"),     QStringLiteral("数据备份/恢复"), QStringLiteral("积分设置"),
        QStringLiteral("兑换商品统计"), QStringLiteral("查看日志"),     QStringLiteral("修改会员积分"),
        QStringLiteral("商品库存统计"), QStringLiteral("商品进货统计"), QStringLiteral("消费商品统计"),
        QStringLiteral("会员消费跟踪"), QStringLiteral("员工设置"),     QStringLiteral("员工提成统计"),
        QStringLiteral("打开钱箱"),
    };
}

QHash<QString, QString> LoadPermissions(TDataModule5& db, const QString& operatorId, Outcome* read) {
    const QStringList keys = PermissionKeyList();
    QHash<QString, QString> flags;
    // Every column is read, and each key's flag is taken from the column of the same name.
    const SqlRows rows = db.OpenSQL(QStringLiteral("select * from qx where glyid=?"), {operatorId});
    // The read error is recorded only when the caller passes read; otherwise a failed read
    // silently gives every key "0".
    if (read && !rows.ok()) *read = Outcome::readError(rows.error());
    for (const QString& key : keys) {
        // Only the first row counts, and any text other than exactly "1", such as "0" or an empty
        // value, is a denial.
        const bool granted = !rows.isEmpty() && rows.first().text(key) == QLatin1String("1");
        // Every key gets an entry, so a look-up of a listed key never misses.
        flags.insert(key, granted ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return flags;
}
