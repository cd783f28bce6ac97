#include "core/pinyin_key.h"

#include <QHash>
#include <QString>

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <memory>

namespace {

struct CollatorClose {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// Opened with the attributes QCollator gives a collator of this locale, so
// that the keys order texts exactly as the grid's own sort does.
UCollator* pinyinCollator() {
    thread_local const std::unique_ptr<UCollator, CollatorClose> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open("zh_CN", &status);
        ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(c, UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH, &status);
        ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        return std::unique_ptr<UCollator, CollatorClose>(c);
    }();
    return collator.get();
}

QByteArray sortKey(const UChar* text, int length) {
    QByteArray key(128, Qt::Uninitialized);
    auto* bytes = reinterpret_cast<uint8_t*>(key.data());
    int size = ucol_getSortKey(pinyinCollator(), text, length, bytes, int(key.size()));
    if (size > key.size()) {
        key.resize(size);
        size = ucol_getSortKey(pinyinCollator(), text, length, reinterpret_cast<uint8_t*>(key.data()), size);
    }
    // The key ends with a zero byte that comparisons do not need.
    key.resize(std::max(size - 1, 0));
    return key;
}

// A listing repeats its names (a member's every line, a goods item's every
// sale): the keys of the texts met last are kept, up to a bound, so most rows
// cost a look-up instead of the collator's work.
constexpr int kKeptKeys = 1 << 17;

void pinyinKeyFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    thread_local QHash<QByteArray, QByteArray> kept;
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const QByteArray text = QByteArray::fromRawData(utf8, sqlite3_value_bytes(arguments[0]));
    auto found = kept.constFind(text);
    if (found == kept.constEnd()) {
        if (kept.size() >= kKeptKeys) kept.clear();
        const QString utf16 = QString::fromUtf8(text);
        found = kept.insert(QByteArray(text.constData(), text.size()),
                            sortKey(reinterpret_cast<const UChar*>(utf16.utf16()), int(utf16.size())));
    }
    sqlite3_result_blob(context, found->constData(), int(found->size()), SQLITE_TRANSIENT);
}

}  // namespace

QByteArray PinyinSortKey(QStringView text) {
    return sortKey(reinterpret_cast<const UChar*>(text.utf16()), int(text.size()));
}

void AddPinyinKeyFunction(sqlite3* handle) {
    sqlite3_create_function_v2(handle, "pinyin_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &pinyinKeyFunction, nullptr, nullptr, nullptr);
}
