#include "db/jet_file.h"

// glib must come first: libmdb's header opens an extern "C" block round its
// own include of glib, whose C++ parts cannot live in one.
#include <glib.h>
#include <mdbtools.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/lazy_library.h"

namespace {

// The Jet reader, loaded when an old file is first opened (see
// LazyLibrary): only an import needs it, and it brings GLib with it.
#define XINGLAN_MDB_FUNCTIONS(X)                                                                             \
    X(mdb_bind_column) X(mdb_close) X(mdb_crack_row) X(mdb_fetch_row) X(mdb_find_row) X(mdb_free_tabledef)  \
    X(mdb_get_int32) X(mdb_is_user_table) X(mdb_ole_read_full) X(mdb_open) X(mdb_read_catalog)             \
    X(mdb_read_columns) X(mdb_read_pg) X(mdb_read_table) X(mdb_rewind_table) X(mdb_set_bind_size)           \
    X(mdb_set_boolean_fmt_numbers)

struct LibMdb {
    XINGLAN_MDB_FUNCTIONS(XINGLAN_LAZY_POINTER)
};

const LibMdb* loadMdb(QString* error) {
    return LoadLazyApi<LibMdb>(
        "libmdb.so.3", [](LazyLibrary& library, LibMdb& api) { XINGLAN_MDB_FUNCTIONS(XINGLAN_LAZY_RESOLVE) }, error);
}

// Only once JetFile::open has loaded the library.
const LibMdb& Mdb() { return *loadMdb(nullptr); }

// A text longer than this would come back cut short: the read stops instead.
constexpr std::size_t kBindSize = 1 << 20;

// Jet shows dates from 100-01-01 to 9999-12-31 (day numbers from 1899-12-30).
constexpr double kFirstDay = -657434.0;
constexpr double kDayAfterLast = 2958466.0;

JetType typeOf(int mdbType) {
    switch (mdbType) {
        case MDB_BOOL: return JetType::Boolean;
        case MDB_BYTE: return JetType::Byte;
        case MDB_INT: return JetType::Integer;
        case MDB_LONGINT: return JetType::Long;
        case MDB_MONEY: return JetType::Currency;
        case MDB_FLOAT: return JetType::Single;
        case MDB_DOUBLE: return JetType::Double;
        case MDB_DATETIME: return JetType::DateTime;
        case MDB_BINARY: return JetType::Binary;
        case MDB_TEXT: return JetType::Text;
        case MDB_OLE: return JetType::Ole;
        case MDB_MEMO: return JetType::Memo;
        case MDB_REPID: return JetType::Guid;
        case MDB_NUMERIC: return JetType::Numeric;
        default: return JetType::Other;
    }
}

// Texts come through the library's own conversion to UTF-8 (Jet 4 keeps
// UCS-2, compressed or not; Jet 3 the file's code page).
bool boundAsText(JetType type) {
    return type == JetType::Text || type == JetType::Memo || type == JetType::Numeric || type == JetType::Guid;
}

template <typename T>
T readAt(const void* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

QString damaged(const QString& what) {
    return QStringLiteral("旧数据库文件已损坏（%1），无法读取。").arg(what);
}

}  // namespace

struct JetFile::Handle {
    MdbHandle* mdb = nullptr;
    QHash<QString, MdbTableDef*> tables;  // by lower-case name

    ~Handle() {
        for (MdbTableDef* table : std::as_const(tables)) Mdb().mdb_free_tabledef(table);
        if (mdb) Mdb().mdb_close(mdb);
    }
};

JetFile::JetFile() = default;
JetFile::~JetFile() = default;

int JetFile::version() const {
    return m_handle && m_handle->mdb->f->jet_version == MDB_VER_JET3 ? 3 : 4;
}

bool JetFile::open(const QString& path) {
    m_handle.reset();
    m_tables.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("无法打开旧数据库文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    // What the file says it is, before the library reads any further.
    const QByteArray head = file.read(0x20);
    const qint64 size = file.size();
    file.close();
    const QByteArray kind = head.mid(4, 15);
    if (head.size() < 0x20 || !head.startsWith(QByteArray("\x00\x01\x00\x00", 4)) ||
        (kind != "Standard Jet DB" && kind != "Standard ACE DB")) {
        m_error = QStringLiteral("%1 不是 Access（Jet）数据库文件，旧程序的 Member.dat 才能导入。").arg(path);
        return false;
    }
    const int jetVersion = static_cast<unsigned char>(head[0x14]);
    if (kind == "Standard ACE DB" || jetVersion >= MDB_VER_ACCDB_2007) {
        m_error = QStringLiteral("%1 是 Access 2007 或更新版本的 .accdb 文件，不是旧程序的 Member.dat"
                                 "（Access 2000 格式），无法导入。")
                      .arg(path);
        return false;
    }
    const qint64 pageSize = jetVersion == MDB_VER_JET3 ? 2048 : 4096;
    if (size < 3 * pageSize || size % pageSize != 0) {
        m_error = damaged(QStringLiteral("文件长度 %1 字节不是整页").arg(size));
        return false;
    }

    QString missing;
    if (!loadMdb(&missing)) {
        m_error = QStringLiteral("无法读取旧数据库文件：%1").arg(missing);
        return false;
    }
    auto handle = std::make_unique<Handle>();
    handle->mdb = Mdb().mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!handle->mdb) {
        m_error = damaged(QStringLiteral("文件头无法读取"));
        return false;
    }
    Mdb().mdb_set_bind_size(handle->mdb, kBindSize);
    Mdb().mdb_set_boolean_fmt_numbers(handle->mdb);
    if (!Mdb().mdb_read_catalog(handle->mdb, MDB_TABLE)) {
        m_error = damaged(QStringLiteral("目录无法读取"));
        return false;
    }
    for (unsigned i = 0; i < handle->mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(handle->mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || !Mdb().mdb_is_user_table(entry)) continue;
        MdbTableDef* def = Mdb().mdb_read_table(entry);
        if (!def || !Mdb().mdb_read_columns(def)) {
            if (def) Mdb().mdb_free_tabledef(def);
            m_error = damaged(QStringLiteral("表 %1 的定义无法读取").arg(QString::fromUtf8(entry->object_name)));
            return false;
        }
        JetTable table;
        table.name = QString::fromUtf8(def->name);
        table.rows = def->num_rows;
        for (unsigned c = 0; c < def->num_cols; ++c) {
            const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(def->columns, c));
            table.columns.append({QString::fromUtf8(col->name), typeOf(col->col_type), col->is_long_auto != 0});
        }
        // The table definition keeps the counter's last number right after
        // the row count, in both versions.
        if (Mdb().mdb_read_pg(handle->mdb, entry->table_pg) <= 0) {
            Mdb().mdb_free_tabledef(def);
            m_error = damaged(QStringLiteral("表 %1 的定义无法读取").arg(table.name));
            return false;
        }
        table.lastAutoNumber =
            static_cast<quint32>(Mdb().mdb_get_int32(handle->mdb->pg_buf, handle->mdb->fmt->tab_num_rows_offset + 4));
        handle->tables.insert(table.name.toLower(), def);
        m_tables.append(table);
    }
    m_handle = std::move(handle);
    m_error.clear();
    return true;
}

const JetTable* JetFile::table(const QString& name) const {
    for (const JetTable& table : m_tables) {
        if (table.name.compare(name, Qt::CaseInsensitive) == 0) return &table;
    }
    return nullptr;
}

namespace {

// The current row of a table being read, its values straight from the page
// the library read (fixed columns) or from the library's text (texts).
class MdbRow final : public JetRow {
public:
    MdbRow(MdbHandle* mdb, MdbTableDef* def, const JetTable& table) : m_mdb(mdb), m_def(def), m_table(table) {
        const int count = int(table.columns.size());
        m_fields.resize(MDB_MAX_COLS);
        m_bound.resize(count);
        m_lengths.assign(count, 0);
        m_values.resize(count);
        m_units.assign(count, 0);
        for (int c = 0; c < count; ++c) {
            const JetType type = table.columns[c].type;
            if (!boundAsText(type) && type != JetType::Ole) continue;
            // An OLE column is bound too: the library finds the object's pages
            // from what it puts there.
            m_bound[c].resize(kBindSize);
            Mdb().mdb_bind_column(def, c + 1, m_bound[c].data(), &m_lengths[c]);
        }
    }

    // Takes the row the library has just fetched; false with a reason when
    // it cannot be read.
    bool take(QString* error) {
        int start = 0;
        size_t length = 0;
        if (Mdb().mdb_find_row(m_mdb, int(m_def->cur_row) - 1, &start, &length) != 0) {
            *error = QStringLiteral("行的位置无法读取");
            return false;
        }
        // The flags of a row share its offset's top bits.
        const int fields = Mdb().mdb_crack_row(m_def, start & 0x1fff, length, m_fields.data());
        if (fields < int(m_table.columns.size())) {
            *error = QStringLiteral("行的列数与表定义不符");
            return false;
        }
        // Fixed values first, while the row's page is the current one; the
        // OLE objects' pages are read after.
        for (int c = 0; c < int(m_table.columns.size()); ++c) {
            if (m_table.columns[c].type == JetType::Ole) continue;
            if (!fixedOrText(c, error)) return false;
        }
        for (int c = 0; c < int(m_table.columns.size()); ++c) {
            if (m_table.columns[c].type != JetType::Ole) continue;
            m_values[c] = QVariant();
            if (m_fields[c].is_null) continue;
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(m_def->columns, c));
            size_t size = 0;
            void* data = Mdb().mdb_ole_read_full(m_mdb, col, &size);
            if (!data && size != 0) {
                *error = QStringLiteral("列 %1 的 OLE 对象无法读取").arg(m_table.columns[c].name);
                return false;
            }
            m_values[c] = QByteArray(static_cast<const char*>(data), qsizetype(size));
            std::free(data);
        }
        return true;
    }

    int size() const override { return int(m_values.size()); }
    QVariant value(int column) const override { return m_values[column]; }
    qint64 currencyUnits(int column) const override { return m_units[column]; }

private:
    bool fixedOrText(int c, QString* error) {
        const MdbField& field = m_fields[c];
        const JetType type = m_table.columns[c].type;
        QVariant& value = m_values[c];
        value = QVariant();
        // A yes/no column keeps its value in the row's null mask.
        if (type == JetType::Boolean) {
            value = !field.is_null;
            return true;
        }
        if (field.is_null) return true;
        if (boundAsText(type)) {
            const int length = m_lengths[c];
            if (std::size_t(length) >= kBindSize - 1) {
                *error = QStringLiteral("列 %1 的文字超过 %2 字节").arg(m_table.columns[c].name).arg(kBindSize - 1);
                return false;
            }
            value = QString::fromUtf8(m_bound[c].data(), length);
            return true;
        }
        const char* data = static_cast<const char*>(field.value);
        const auto need = [&](int bytes) {
            if (field.siz >= bytes) return true;
            *error = QStringLiteral("列 %1 的值只有 %2 字节").arg(m_table.columns[c].name).arg(field.siz);
            return false;
        };
        switch (type) {
            case JetType::Byte:
                if (!need(1)) return false;
                value = qint64(readAt<quint8>(data));
                return true;
            case JetType::Integer:
                if (!need(2)) return false;
                value = qint64(qFromLittleEndian(readAt<qint16>(data)));
                return true;
            case JetType::Long:
                if (!need(4)) return false;
                value = qint64(qFromLittleEndian(readAt<qint32>(data)));
                return true;
            case JetType::Currency: {
                if (!need(8)) return false;
                const qint64 units = qFromLittleEndian(readAt<qint64>(data));
                m_units[c] = units;
                value = double(units) / 10000.0;
                return true;
            }
            case JetType::Single: {
                if (!need(4)) return false;
                const float single = readAt<float>(data);
                value = QString::number(single, 'g', QLocale::FloatingPointShortest).toDouble();
                return true;
            }
            case JetType::Double:
                if (!need(8)) return false;
                value = readAt<double>(data);
                return true;
            case JetType::DateTime: {
                if (!need(8)) return false;
                const double days = readAt<double>(data);
                const std::optional<QDateTime> moment = JetDateTime(days);
                value = moment ? QVariant(*moment) : QVariant(days);
                return true;
            }
            default:
                value = QByteArray(data, field.siz);
                return true;
        }
    }

    MdbHandle* m_mdb;
    MdbTableDef* m_def;
    const JetTable& m_table;
    std::vector<MdbField> m_fields;
    std::vector<std::vector<char>> m_bound;
    std::vector<int> m_lengths;
    std::vector<QVariant> m_values;
    std::vector<qint64> m_units;
};

}  // namespace

bool JetFile::readRows(const JetTable& table, const std::function<bool(const JetRow&)>& visit) {
    MdbTableDef* def = m_handle ? m_handle->tables.value(table.name.toLower()) : nullptr;
    if (!def) {
        m_error = QStringLiteral("旧数据库中没有表 %1").arg(table.name);
        return false;
    }
    Mdb().mdb_rewind_table(def);
    MdbRow row(m_handle->mdb, def, table);
    qint64 read = 0;
    QString problem;
    while (Mdb().mdb_fetch_row(def)) {
        if (!row.take(&problem)) {
            m_error = damaged(QStringLiteral("表 %1 第 %2 行：%3").arg(table.name).arg(read + 1).arg(problem));
            return false;
        }
        ++read;
        if (!visit(row)) return false;
    }
    // Pages that could not be read end the rows early.
    if (read != table.rows) {
        m_error = damaged(
            QStringLiteral("表 %1 应有 %2 行，只读到 %3 行").arg(table.name).arg(table.rows).arg(read));
        return false;
    }
    return true;
}

std::optional<QDateTime> JetDateTime(double days) {
    if (!std::isfinite(days) || days <= kFirstDay - 1.0 || days >= kDayAfterLast) return std::nullopt;
    // Before 1899-12-30 the day counts down but the time of day still counts
    // up: -1.25 is 1899-12-29 06:00.
    const double whole = std::trunc(days);
    qint64 seconds = std::llround(std::fabs(days - whole) * 86400.0);
    QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    if (seconds >= 86400) {
        date = date.addDays(1);
        seconds -= 86400;
    }
    if (date.year() > 9999) return std::nullopt;
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds)), Qt::UTC);
}

namespace {

quint32 le32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at));
}

const QByteArray kJpeg("\xff\xd8\xff", 3);
const QByteArray kPng("\x89PNG\r\n\x1a\n", 8);

// Where a picture starts in bytes (a BMP only at the very start: "BM" is too
// short to be looked for), or -1.
qsizetype pictureStart(const QByteArray& bytes) {
    if (bytes.startsWith("BM") && bytes.size() >= 14) return 0;
    qsizetype first = -1;
    for (const QByteArray& signature : {kJpeg, kPng, QByteArray("GIF87a"), QByteArray("GIF89a")}) {
        const qsizetype at = bytes.indexOf(signature);
        if (at >= 0 && (first < 0 || at < first)) first = at;
    }
    return first;
}

// The picture alone, without what the wrapper keeps after it.
QByteArray pictureOnly(const QByteArray& picture) {
    if (picture.startsWith("BM")) {
        const quint32 size = le32(picture, 2);
        return size >= 14 && size <= quint32(picture.size()) ? picture.left(size) : picture;
    }
    if (picture.startsWith(kJpeg)) {
        const qsizetype end = picture.lastIndexOf(QByteArray("\xff\xd9", 2));
        return end > 0 ? picture.left(end + 2) : picture;
    }
    if (picture.startsWith(kPng)) {
        const qsizetype end = picture.lastIndexOf(QByteArray("IEND"));
        return end > 0 && end + 8 <= picture.size() ? picture.left(end + 8) : picture;
    }
    return picture;
}

}  // namespace

QByteArray JetOlePicture(const QByteArray& stored) {
    // Access wraps an embedded object: its own header (signature 0x1c15 and
    // its length), then an OLE 1.0 object: version, format (2 embedded),
    // class, topic and item names, the native data's length and the data.
    if (stored.size() < 4 || quint8(stored[0]) != 0x15 || quint8(stored[1]) != 0x1c) return stored;
    qsizetype at = qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(stored.constData() + 2));
    const auto fits = [&](qsizetype bytes) { return at >= 0 && at + bytes <= stored.size(); };
    if (!fits(8) || le32(stored, at + 4) != 2) return stored;
    at += 8;
    for (int name = 0; name < 3; ++name) {
        if (!fits(4)) return stored;
        at += 4 + qsizetype(le32(stored, at));
    }
    if (!fits(4)) return stored;
    const qsizetype nativeSize = le32(stored, at);
    at += 4;
    if (!fits(nativeSize)) return stored;
    const QByteArray native = stored.mid(at, nativeSize);
    const qsizetype start = pictureStart(native);
    return start < 0 ? stored : pictureOnly(native.mid(start));
}
