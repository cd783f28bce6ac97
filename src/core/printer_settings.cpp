/*
 * Reads and writes the receipt printer's settings file while keeping every section and key in its
 * place, so entries this program does not use survive a save. IniFile::load decodes the bytes and
 * splits them into ordered sections of key/value pairs. value and setValue look entries up by
 * section and key, ignoring case. save writes everything back as UTF-8 with CRLF line ends through
 * QSaveFile, which replaces the file only on commit. LoadPrinterSettings maps the known keys onto
 * PrinterSettings and uses a default for any bad value; SavePrinterSettings loads the file first,
 * so only those keys change.
 */
#include "core/printer_settings.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// UTF-8 is tried first. Only when that decoder reports an error are the bytes decoded again as
// GB18030, and if that codec is unavailable the UTF-8 text is returned with its replacement
// characters.
QString decode(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder gbk("GB18030");
    return gbk.isValid() ? QString(gbk.decode(bytes)) : text;
}

}  // namespace

bool IniFile::load(const QString& path) {
    // Clearing comes first, so a failed load leaves the object empty and a later save writes only
    // what setValue added.
    m_sections.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QString text = decode(file.readAll());
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    Section* current = nullptr;
    // Splitting on '\n' and then chopping a trailing '\r' reads both LF and CRLF files.
    for (QString raw : text.split(QLatin1Char('\n'))) {
        if (raw.endsWith(QLatin1Char('\r'))) raw.chop(1);
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            m_sections.append({line.mid(1, line.size() - 2).trimmed(), {}});
            // current is pointed again after each append to m_sections, because an append can move
            // the sections already in the list.
            current = &m_sections.last();
            continue;
        }
        // Values keep their blanks: receipt titles are often centred with them.
        const int eq = raw.indexOf(QLatin1Char('='));
        // A line with no '=', an empty key ("=x" gives eq 0), or an entry before the first header
        // is dropped, so save will not write it back.
        if (eq <= 0 || !current) continue;
        // Only the key is trimmed: " bt1_name =  Shop " gives the key "bt1_name" and the value "
        // Shop ".
        current->entries.append({raw.left(eq).trimmed(), raw.mid(eq + 1)});
    }
    return true;
}

bool IniFile::save(const QString& path) const {
    QString text;
    for (const Section& section : m_sections) {
        // An empty line follows each section when it is written.
        text += QLatin1Char('[') + section.name + QStringLiteral("]\r\n");
        for (const auto& [key, value] : section.entries)
            text += key + QLatin1Char('=') + value + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text.toUtf8());
    return file.commit();
}

QString IniFile::value(const QString& section, const QString& key) const {
    for (const Section& s : m_sections) {
        // If sections or keys repeat, the first match wins. An absent entry gives a null QString.
        if (s.name.compare(section, Qt::CaseInsensitive) != 0) continue;
        for (const auto& [k, v] : s.entries)
            if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
    }
    return {};
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    // A line break would start a new entry; receipt lines are single lines.
    QString single = value;
    single.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (Section& s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0) continue;
        for (auto& entry : s.entries) {
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
                entry.second = single;
                return;
            }
        }
        // A key missing from the first matching section is appended there in the caller's
        // spelling. An unknown section is added at the end.
        s.entries.append({key, single});
        return;
    }
    m_sections.append({section, {{key, single}}});
}

QString PrinterIniPath(const QString& appDir) {
    return QDir(appDir).filePath(QStringLiteral("printer.ini"));
}

PrinterSettings LoadPrinterSettings(const QString& appDir) {
    PrinterSettings s;
    IniFile ini;
    // A missing or unreadable file returns the defaults unchanged.
    if (!ini.load(PrinterIniPath(appDir))) return s;
    s.printReceipt =
        ini.value(QStringLiteral("qydyj"), QStringLiteral("qydyj_YN")).trimmed() == QLatin1String("Y");
    bool ok = false;
    const QString methodText = ini.value(QStringLiteral("dyfs"), QStringLiteral("dyfs")).trimmed();
    const int method = methodText.toInt(&ok);
    // A printer kind this program does not know prints no receipt at all.
    if (!methodText.isEmpty()) s.method = ok && (method == 0 || method == 1) ? method : -1;
    s.title1 = ini.value(QStringLiteral("bt1"), QStringLiteral("bt1_name"));
    s.title2 = ini.value(QStringLiteral("bt2"), QStringLiteral("bt2_name"));
    s.footer1 = ini.value(QStringLiteral("jz1"), QStringLiteral("jz1_name"));
    s.footer2 = ini.value(QStringLiteral("jz2"), QStringLiteral("jz2_name"));
    const int copies = ini.value(QStringLiteral("sl"), QStringLiteral("sl")).trimmed().toInt(&ok);
    // "-3" gives 0, "5" gives 5, and "0", "20000" or "x" gives 1.
    if (ok && copies < 0)
        s.copies = 0;  // no copy at all
    else
        s.copies = ok && copies >= 1 && copies <= 10000 ? copies : 1;
    const QString device = ini.value(QStringLiteral("dyj"), QStringLiteral("dyj_device")).trimmed();
    // A blank device keeps DefaultReceiptDevice().
    if (!device.isEmpty()) s.device = device;
    s.queue = ini.value(QStringLiteral("dyj"), QStringLiteral("dyj_queue")).trimmed();
    s.openDrawer = ini.value(QStringLiteral("dkqx"), QStringLiteral("dkqx_YN")).trimmed() == QLatin1String("Y");
    return s;
}

Outcome SavePrinterSettings(const QString& appDir, const PrinterSettings& s) {
    const QString path = PrinterIniPath(appDir);
    IniFile ini;
    // The result is ignored on purpose: a missing file becomes a new file holding only these keys.
    ini.load(path);  // keeps whatever else the file holds
    ini.setValue(QStringLiteral("qydyj"), QStringLiteral("qydyj_YN"),
                 s.printReceipt ? QStringLiteral("Y") : QStringLiteral("N"));
    ini.setValue(QStringLiteral("dyfs"), QStringLiteral("dyfs"), QString::number(s.method));
    ini.setValue(QStringLiteral("bt1"), QStringLiteral("bt1_name"), s.title1);
    ini.setValue(QStringLiteral("bt2"), QStringLiteral("bt2_name"), s.title2);
    ini.setValue(QStringLiteral("jz1"), QStringLiteral("jz1_name"), s.footer1);
    ini.setValue(QStringLiteral("jz2"), QStringLiteral("jz2_name"), s.footer2);
    ini.setValue(QStringLiteral("sl"), QStringLiteral("sl"), QString::number(s.copies));
    ini.setValue(QStringLiteral("dyj"), QStringLiteral("dyj_device"), s.device.trimmed());
    ini.setValue(QStringLiteral("dyj"), QStringLiteral("dyj_queue"), s.queue.trimmed());
    ini.setValue(QStringLiteral("dkqx"), QStringLiteral("dkqx_YN"),
                 s.openDrawer ? QStringLiteral("Y") : QStringLiteral("N"));
    if (!ini.save(path))
        return Outcome::invalid(QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path));
    return Outcome::ok();
}
