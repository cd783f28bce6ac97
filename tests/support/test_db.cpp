#include "support/test_db.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/permissions.h"
#include "db/schema.h"

QString TemplateDatabasePath() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("Member.dat"));
        const Outcome made = CreateDatabase(p);
        if (!made) qFatal("cannot create the template database: %s", qPrintable(made.displayText()));
        return p;
    }();
    return path;
}

namespace {

std::unique_ptr<TDataModule5> openCopy(const QTemporaryDir& dir) {
    const QString file = dir.filePath(TDataModule5::databaseFileName());
    if (!QFile::copy(TemplateDatabasePath(), file)) qFatal("cannot copy the template database");
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    auto db = std::make_unique<TDataModule5>(dir.path());
    if (!db->open()) qFatal("cannot open the test database: %s", qPrintable(db->lastError()));
    return db;
}

}  // namespace

TestDatabase::TestDatabase() : m_db(openCopy(m_dir)), m_ctx{*m_db, m_session, m_prompter} {
    m_db->setOnlineProbe([] { return true; });
    m_session.AppDir = m_db->appDir();
    m_session.CurrentOperator = QStringLiteral("admin");
    m_session.CurrentOperatorId = QStringLiteral("0001");
    m_session.PermissionKeys = PermissionKeyList();
    for (const QString& key : m_session.PermissionKeys) m_session.Permissions.insert(key, QStringLiteral("1"));
    m_session.LoggedIn = true;
}

TestDatabase::~TestDatabase() { m_db->close(); }

int TestDatabase::count(const QString& table, const QString& where, const QVariantList& params) {
    QString sql = QStringLiteral("select count(*) from ") + table;
    if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
    return scalar(sql, params).toInt();
}

QVariant TestDatabase::scalar(const QString& sql, const QVariantList& params) {
    const SqlRows rows = m_db->OpenSQL(sql, params);
    EXPECT_TRUE(rows.ok()) << sql.toStdString() << ": " << rows.error().toStdString();
    return rows.scalar();
}

void TestDatabase::exec(const QString& sql, const QVariantList& params) {
    EXPECT_TRUE(m_db->RunSQL(sql, params)) << sql.toStdString() << ": " << m_db->lastError().toStdString();
}
