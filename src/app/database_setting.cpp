/*
 * Picks the server url a till uses. The --database option wins; otherwise url= from the [database]
 * group of xinglan.ini in the data folder is used. A file holding a password key, or a url that
 * ServerUrlForDisplay alters, is refused. An ok result with an empty url means the local file.
 */
#include "app/database_setting.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

#include "core/data_module.h"

QString DatabaseSettingsFileName() { return QStringLiteral("xinglan.ini"); }

Outcome ChooseServer(const QString& optionUrl, const QString& dataDir, QString* url) {
    url->clear();
    if (!optionUrl.trimmed().isEmpty()) {
        *url = optionUrl.trimmed();
        return Outcome::ok();
    }
    const QString file = QDir(dataDir).filePath(DatabaseSettingsFileName());
    const QSettings settings(file, QSettings::IniFormat);
    // A value with a comma (several hosts) comes back as a list.
    const QVariant value = settings.value(QStringLiteral("database/url"));
    // QSettings returns an unquoted value containing commas as a list, so it is joined back:
    // "host1,host2" comes back as it was written.
    const QString written = value.typeId() == QMetaType::QStringList
                                ? value.toStringList().join(QLatin1Char(','))
                                : value.toString();
    if (settings.contains(QStringLiteral("database/password")) ||
        ServerUrlForDisplay(written) != written) {
        return Outcome::invalid(
            QStringLiteral("%1 中写有数据库密码，程序不使用它。请删除密码，改写在 ~/.pgpass 中（或设置环境变量 PGPASSWORD）。")
                .arg(QDir::toNativeSeparators(file)));
    }
    *url = written.trimmed();
    return Outcome::ok();
}
