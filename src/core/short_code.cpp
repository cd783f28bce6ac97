#include "core/short_code.h"

#include <QList>
#include <QStringEncoder>

#include <algorithm>
#include <iterator>

namespace {

struct PinyinSegment {
    char32_t first;
    char32_t last;
    unsigned offset;  // into kPinyinInitials
};

// Generated from Unihan (tools/gen_pinyin_initials.py).
#include "core/pinyin_initials.inc"

// What the generator writes for a code point without a reading.
constexpr char kNoInitial = '-';

char pinyinInitial(char32_t cp) {
    const auto* end = std::end(kPinyinSegments);
    const auto* next = std::upper_bound(std::begin(kPinyinSegments), end, cp,
                                        [](char32_t c, const PinyinSegment& s) { return c < s.first; });
    if (next == std::begin(kPinyinSegments)) return kNoInitial;
    const PinyinSegment& segment = *std::prev(next);
    if (cp > segment.last) return kNoInitial;
    return kPinyinInitials[segment.offset + (cp - segment.first)];
}

// Names typed with a Chinese input method often carry full-width letters and
// digits (ＶＩＰ１号); they read the same as their ASCII forms.
char32_t foldFullWidth(char32_t cp) {
    if (cp >= U'\uFF01' && cp <= U'\uFF5E') return cp - 0xFEE0;
    return cp;
}

}  // namespace

QString MakeShortCode(const QString& name) {
    QString code;
    code.reserve(name.size());
    // By code point, so characters outside the BMP (written as surrogate pairs)
    // find their reading; a stray surrogate comes out as U+FFFD and is dropped.
    const QList<uint> codePoints = name.toUcs4();
    for (const uint ucs4 : codePoints) {
        const char32_t cp = foldFullWidth(char32_t(ucs4));
        if (cp >= U'a' && cp <= U'z') {
            code += QChar(char16_t(cp - U'a' + U'A'));
        } else if ((cp >= U'A' && cp <= U'Z') || (cp >= U'0' && cp <= U'9')) {
            code += QChar(char16_t(cp));
        } else if (cp >= 0x80) {
            const char initial = pinyinInitial(cp);
            if (initial != kNoInitial) code += QLatin1Char(initial);
        }
    }
    return code;
}

bool IsTypingGoodsName(const QString& text, int cursor) {
    if (cursor <= 0 || cursor > text.size()) return false;
    int start = cursor - 1;
    if (start > 0 && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate()) --start;
    QStringEncoder gbk("GB18030");
    const QByteArray bytes = gbk.encode(QStringView(text).mid(start, cursor - start));
    return bytes.size() == 2 && quint8(bytes[0]) >= 0xA1 && quint8(bytes[1]) >= 0xA1;
}
