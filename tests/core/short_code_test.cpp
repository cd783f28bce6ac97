#include "core/short_code.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct ShortCodeCase {
    const char* what;
    const char* name;  // UTF-8
    const char* code;
};

void PrintTo(const ShortCodeCase& c, std::ostream* os) {
    *os << c.what;
}

class ShortCodeTest : public testing::TestWithParam<ShortCodeCase> {};

TEST_P(ShortCodeTest, MakesExpectedCode) {
    const ShortCodeCase& c = GetParam();
    EXPECT_EQ(MakeShortCode(QString::fromUtf8(c.name)).toStdString(), c.code) << "name: " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, ShortCodeTest,
    testing::Values(ShortCodeCase{"ProductName", "星澜会员管理系统", "XLHYGLXT"},
                    ShortCodeCase{"MixedAsciiAndChinese", "VIP会员1号", "VIPHY1H"},
                    ShortCodeCase{"LowerCaseAscii", "abc xyz", "ABCXYZ"},
                    ShortCodeCase{"PunctuationAndSpacesDropped", " 张 三，(李)-四!\t_O'Neil·3。",
                                  "ZSLSONEIL3"},
                    ShortCodeCase{"Empty", "", ""},
                    // 万 lists wàn before mò.
                    ShortCodeCase{"FirstOfSeveralReadings", "万", "W"},
                    // Readings with a bare tone-marked vowel or syllabic n/m: 爱 ài, 嗯 ń, 呣 ḿ.
                    ShortCodeCase{"ToneMarkedFirstLetter", "爱嗯呣", "ANM"},
                    // U+20000 (hē), written as a surrogate pair.
                    ShortCodeCase{"SupplementaryPlane", "\U00020000家", "HJ"},
                    // U+3402 and U+20BB7 have no Mandarin reading; kana, 〇 and emoji have none either.
                    ShortCodeCase{"NoReadingDropped", "\u3402\U00020BB7あ〇😀王", "W"},
                    ShortCodeCase{"FullWidthLettersAndDigits", "ＶＩＰｃａｒｄ０９号", "VIPCARD09H"},
                    ShortCodeCase{"AccentedLatinDropped", "Café", "CAF"}),
    [](const testing::TestParamInfo<ShortCodeCase>& info) { return info.param.what; });

TEST(ShortCode, LoneSurrogateIsDropped) {
    const QString name = QStringLiteral("A") + QChar(char16_t(0xD840)) + QStringLiteral("B");
    EXPECT_EQ(MakeShortCode(name), QStringLiteral("AB"));
}

}  // namespace
