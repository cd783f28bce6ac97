#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/session.h"
#include "support/scripted_prompter.h"

// A fresh Member.dat in a temporary folder, made by the same code as
// `xinglan --init-db`, opened, with a session logged in as admin (all
// permissions) and a scripted prompter.
class TestDatabase final {
public:
    TestDatabase();
    ~TestDatabase();

    TDataModule5& db() { return *m_db; }
    Session& session() { return m_session; }
    ScriptedPrompter& prompter() { return m_prompter; }
    AppContext& ctx() { return m_ctx; }
    QString dir() const { return m_dir.path(); }
    QString path() const { return m_db->databasePath(); }

    // Shortcuts for assertions.
    int count(const QString& table, const QString& where = {}, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    void exec(const QString& sql, const QVariantList& params = {});  // fails the test on error

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDataModule5> m_db;
    Session m_session;
    ScriptedPrompter m_prompter;
    AppContext m_ctx;
};

// Path of a pristine database file made once per test program; copy it
// rather than building a new one for every test.
QString TemplateDatabasePath();
