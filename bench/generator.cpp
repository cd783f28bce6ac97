/*
 * Builds a whole simulated shop inside a fresh SQLite Member.dat: settings, catalogue, members,
 * and years of daily sales, recharges, commissions, gift exchanges and restocking.
 * GenerateDatabase checks the options, has the schema created in a .part file beside the target,
 * and calls fill. fill turns journaling off, drops the indexes and triggers, runs ShopGenerator
 * inside one transaction, then restores them before the file is moved into place. ShopGenerator
 * keeps members, goods and balances in memory while it walks the calendar day by day, writing rows
 * through a few reused Statement objects, and writes members and stock last, once their figures
 * are final. Every random choice comes from one seeded Rng in a fixed call order, so the same seed
 * and options give the same database.
 */
#include "bench/generator.h"

#include "db/day_sums.h"
#include "db/schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/passwords.h"
#include "core/short_code.h"
#include "db/schema.h"

namespace {

// ---------------------------------------------------------------------------
// Random numbers. A fixed algorithm (xoshiro256**, seeded by splitmix64)
// rather than the standard distributions, whose results differ between
// library versions: a seed must give the same shop on every machine.

class Rng final {
public:
    // Each of the four state words is the seed stepped by a fixed increment and then mixed, so a
    // single 64-bit seed fills the whole 256-bit state deterministically.
    explicit Rng(quint64 seed) {
        for (quint64& word : m_state) {
            seed += 0x9E3779B97F4A7C15ULL;
            quint64 z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            word = z ^ (z >> 31);
        }
    }

    // The result is taken from the current second word before the xor-shift update advances all
    // four words; changing the order of these steps changes the sequence, and with it the shop
    // every seed produces.
    quint64 next() {
        const quint64 result = rotl(m_state[1] * 5, 7) * 9;
        const quint64 t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

    // The top 53 bits scaled by 2^-53 give evenly spaced doubles that never reach 1, which keeps
    // below(n) strictly under n.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    // Truncates toward zero: below(10) maps a unit value of 0.37 to 3; n is expected to be
    // positive, and below(0) yields 0.
    int below(int n) { return int(unit() * n); }                                 // [0, n)
    // Inclusive at both ends: between(5, 15) is 5 + below(11), so eleven possible values.
    int between(int low, int high) { return low + below(high - low + 1); }       // [low, high]
    // chance(0) is never true and chance(1) always is, because unit() stays in [0, 1).
    bool chance(double p) { return unit() < p; }
    // Index into [0, n) favouring the front: popular goods, regular customers.
    int skewed(int n, double power) { return std::min(n - 1, int(std::pow(unit(), power) * n)); }

private:
    // k must lie between 1 and 63 so neither shift reaches 64; next() passes 7 and 45.
    static quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }
    // Set only by the constructor and advanced only by next(), so every draw depends on every
    // earlier one.
    quint64 m_state[4];
};

// A value with its relative weight; the weights of a list need not add up to 1.
template <typename T>
struct WeightedItem {
    T value;
    double weight;
};

// Draws x in [0, total) and walks the list, subtracting weights until x falls inside one: with
// weights 0.4, 0.3, 0.2, 0.1 and x = 0.75 the walk leaves 0.35, then 0.05, and returns the third
// item. The final return covers x surviving the walk through rounding.
template <typename T, size_t N>
const T& pickWeighted(Rng& rng, const WeightedItem<T> (&items)[N]) {
    double total = 0;
    for (const auto& item : items) total += item.weight;
    double x = rng.unit() * total;
    for (const auto& item : items) {
        if (x < item.weight) return item.value;
        x -= item.weight;
    }
    return items[N - 1].value;
}

// Uniform choice from a fixed array; the element count comes from the array type, so callers pass
// no size.
template <typename T, size_t N>
const T& pick(Rng& rng, const T (&items)[N]) {
    return items[rng.below(int(N))];
}

// Rounds to cents with std::round, halves away from zero; it follows every money multiplication,
// e.g. 258 × 0.85 gives 219.3.
double round2(double value) {
    return std::round(value * 100.0) / 100.0;
}

// ---------------------------------------------------------------------------
// What a shop's data is made of.

const WeightedItem<const char*> kSurnames[] = {
    {"王", 7.1},    {"李", 7.0},    {"张", 6.7}, {"刘", 5.4}, {"陈", 4.5}, {"杨", 3.1},    {"黄", 2.2},
    {"赵", 2.0},    {"吴", 2.0},    {"周", 1.9}, {"徐", 1.3}, {"孙", 1.2}, {"马", 1.1},    {"朱", 1.1},
    {"胡", 1.0},    {"郭", 1.0},    {"何", 0.9}, {"林", 0.9}, {"罗", 0.8}, {"高", 0.8},    {"郑", 0.7},
    {"梁", 0.7},    {"谢", 0.6},    {"宋", 0.6}, {"唐", 0.6}, {"许", 0.5}, {"韩", 0.5},    {"冯", 0.5},
    {"邓", 0.5},    {"曹", 0.5},    {"彭", 0.5}, {"曾", 0.4}, {"肖", 0.4}, {"田", 0.4},    {"董", 0.4},
    {"潘", 0.4},    {"袁", 0.4},    {"蔡", 0.4}, {"蒋", 0.4}, {"余", 0.4}, {"于", 0.4},    {"杜", 0.4},
    {"叶", 0.4},    {"程", 0.3},    {"魏", 0.3}, {"苏", 0.3}, {"吕", 0.3}, {"丁", 0.3},    {"任", 0.3},
    {"卢", 0.3},    {"姚", 0.3},    {"沈", 0.3}, {"钟", 0.3}, {"姜", 0.3}, {"崔", 0.3},    {"谭", 0.3},
    {"陆", 0.3},    {"范", 0.3},    {"汪", 0.3}, {"廖", 0.3}, {"石", 0.3}, {"金", 0.3},    {"韦", 0.2},
    {"贾", 0.2},    {"夏", 0.2},    {"付", 0.2}, {"方", 0.2}, {"邹", 0.2}, {"熊", 0.2},    {"白", 0.2},
    {"孟", 0.2},    {"秦", 0.2},    {"邱", 0.2}, {"侯", 0.2}, {"江", 0.2}, {"尹", 0.2},    {"薛", 0.2},
    {"闫", 0.2},    {"段", 0.2},    {"雷", 0.2}, {"龙", 0.2}, {"黎", 0.2}, {"史", 0.2},    {"陶", 0.2},
    {"贺", 0.2},    {"毛", 0.2},    {"郝", 0.2}, {"顾", 0.2}, {"龚", 0.1}, {"邵", 0.1},    {"万", 0.1},
    {"覃", 0.1},    {"武", 0.1},    {"钱", 0.1}, {"戴", 0.1}, {"严", 0.1}, {"欧阳", 0.05}, {"司马", 0.02},
    {"上官", 0.02}, {"诸葛", 0.01},
};

// A given name is one character (35%) or two from the list matching the member's sex, appended to
// the weighted surname.
const char* const kMaleGiven[] = {
    "伟", "强", "磊", "军", "洋", "勇", "杰", "涛", "明", "超", "刚", "平", "辉", "鹏",
    "华", "飞", "鑫", "波", "斌", "宇", "浩", "凯", "健", "俊", "帆", "帅", "旭", "宁",
    "龙", "林", "阳", "建", "国", "峰", "文", "博", "成", "志", "海", "东", "亮", "晨",
    "轩", "睿", "泽", "子", "天", "然", "毅", "诚", "彬", "昊", "宏", "振",
};

const char* const kFemaleGiven[] = {
    "芳", "娜", "敏", "静", "秀", "丽", "艳", "娟", "霞", "燕", "玲", "桂", "丹", "萍",
    "红", "琳", "婷", "雪", "慧", "颖", "倩", "洁", "莉", "琴", "云", "梅", "兰", "月",
    "欣", "怡", "佳", "悦", "诗", "涵", "萱", "晶", "璐", "露", "蕾", "瑶", "雨", "思",
    "婉", "晓", "珊", "妍", "岚", "茜", "菲", "薇", "媛", "琪", "嘉", "宁",
};

// Filled into the occupation column for about 30% of members.
const char* const kOccupations[] = {
    "教师",     "医生", "护士",   "公务员", "工程师", "会计",   "销售", "自由职业",
    "个体经营", "学生", "设计师", "司机",   "厨师",   "律师",   "退休", "程序员",
    "银行职员", "文员", "经理",   "警察",   "快递员", "美容师",
};

const char* const kDistricts[] = {
    "杭州市西湖区", "杭州市拱墅区", "杭州市上城区", "杭州市滨江区", "杭州市余杭区",
    "杭州市萧山区", "杭州市临平区", "杭州市钱塘区", "绍兴市越城区", "湖州市吴兴区",
};

const char* const kStreets[] = {
    "文三路", "教工路", "莫干山路", "解放路", "延安路",   "庆春路", "凤起路",   "体育场路", "江南大道",
    "滨盛路", "古墩路", "天目山路", "学院路", "文一西路", "丰潭路", "建国北路", "环城东路", "秋涛路",
};

// Serves both the other-information column and the remark, which are drawn independently.
const char* const kOtherNotes[] = {"老顾客介绍", "喜欢安静", "对香料过敏",
                                   "只做周末",   "偏好短发", "公司团购"};
// Picked for about 2% of sales; the others get a NULL note.
const char* const kSaleNotes[] = {"会员自带产品", "节日活动", "补单", "朋友代付", "赠送小样"};

// Weighted three-digit heads; mobile() appends eight random digits, giving eleven-digit numbers.
const WeightedItem<const char*> kMobilePrefixes[] = {
    {"130", 1}, {"131", 1}, {"132", 1}, {"133", 1}, {"135", 2}, {"136", 2}, {"137", 2},
    {"138", 3}, {"139", 3}, {"150", 1}, {"151", 1}, {"152", 1}, {"153", 1}, {"155", 1},
    {"156", 1}, {"157", 1}, {"158", 2}, {"159", 2}, {"177", 1}, {"180", 1}, {"181", 1},
    {"182", 1}, {"186", 2}, {"187", 1}, {"188", 1}, {"189", 2}, {"199", 1},
};

// A member level as written to zkk: its id and name, the discount rate applied to prices, and the
// inclusive points range levelFor matches against.
struct Level {
    const char* id;
    const char* name;
    double rate;
    double from;
    double to;
};

// Ranges are inclusive and meet at whole points; points past the last upper bound still map to the
// last level.
const Level kLevels[] = {
    {"01", "普通会员", 1, 0, 999},
    {"02", "银卡会员", 0.95, 1000, 4999},
    {"03", "金卡会员", 0.9, 5000, 19999},
    {"04", "钻石会员", 0.85, 20000, 999999},
};
// Bounds the loop in levelFor and its fallback index.
constexpr int kLevelCount = int(std::size(kLevels));

// A card scheme written to czk; which of factor, threshold and amount matter depends on kind, as
// the field comments say.
struct Scheme {
    const char* id;
    const char* name;
    const char* kindName;
    int kind;            // 1 deposit bonus, 2 consumption converted to cash, 3 count card
    const char* factor;  // kind 1: credit per yuan paid
    double threshold;    // kind 2: consumption per conversion; kind 3: price of a package
    double amount;       // kind 2: yuan credited per conversion; kind 3: uses per package
};

// Kind 2 here turns every 1000 yuan spent into 50 yuan on the card; the kind 3 schemes sell 10
// uses for 300 and 20 uses for 500.
const Scheme kSchemes[] = {
    {"000001", "充值送一成", "存款优惠", 1, "1.1", 0, 0},
    {"000002", "充值送两成", "存款优惠", 1, "1.2", 0, 0},
    {"000003", "消费返现", "消费金额转现金", 2, "", 1000, 50},
    {"000004", "十次卡", "计次卡", 3, "", 300, 10},
    {"000005", "二十次卡", "计次卡", 3, "", 500, 20},
};
// Indexes into kSchemes: stored-value cards draw from kinds 1 and 2, count cards from kind 3;
// deposit and goodsSale branch on the kind, so these indexes must keep pointing at schemes of
// those kinds.
constexpr int kStoredValueSchemes[] = {0, 1, 2};
constexpr int kCountSchemes[] = {3, 4};

struct Priced {
    const char* name;
    double price;  // of an item; for a variant, the factor on the item's price
};

// Every item is combined with every variant, so 洗护用品 gives 7 items × 4 variants = 28 goods; a
// category with no variants gives one goods per item.
struct Category {
    const char* id;
    const char* name;
    bool service;
    std::vector<Priced> items;
    std::vector<Priced> variants;  // sizes or kinds, each combined with every item
};

// The first three categories are services, the only goods count cards use and the only ones that
// earn commission; the category at index 5 is the one writeCatalogue sells by the cup.
const Category kCategories[] = {
    {"01",
     "美发服务",
     true,
     {{"洗剪吹", 38},
      {"精剪", 58},
      {"洗发", 20},
      {"造型", 68},
      {"烫发", 280},
      {"染发", 258},
      {"离子烫", 380},
      {"陶瓷烫", 480},
      {"营养焗油", 128},
      {"头皮护理", 98},
      {"接发", 680},
      {"盘发", 88}},
     {}},
    {"02",
     "美容护理",
     true,
     {{"面部清洁", 88},
      {"补水护理", 168},
      {"深层清洁", 128},
      {"眼部护理", 138},
      {"美白护理", 198},
      {"背部按摩", 128},
      {"肩颈理疗", 98},
      {"足疗", 78},
      {"全身精油按摩", 298},
      {"刮痧", 68},
      {"拔罐", 58},
      {"艾灸", 88}},
     {}},
    {"03",
     "美甲",
     true,
     {{"手部护理", 48}, {"基础美甲", 68}, {"光疗甲", 158}, {"卸甲", 30}, {"足部护理", 58}, {"手绘甲", 128}},
     {}},
    {"04",
     "洗护用品",
     false,
     {{"洗发水", 45},
      {"护发素", 42},
      {"发膜", 68},
      {"沐浴露", 38},
      {"洗面奶", 58},
      {"护手霜", 25},
      {"精油", 88}},
     {{"去屑 200ml", 0.6}, {"柔顺 400ml", 1}, {"滋养 750ml", 1.6}, {"清爽 1L", 2}}},
    {"05",
     "护肤品",
     false,
     {{"爽肤水", 128},
      {"乳液", 138},
      {"面霜", 198},
      {"精华液", 298},
      {"面膜", 88},
      {"防晒霜", 118},
      {"眼霜", 228},
      {"卸妆油", 98}},
     {{"保湿型", 1}, {"美白型", 1.2}, {"修护型", 1.3}, {"控油型", 1}}},
    {"06",
     "饮品",
     false,
     {{"矿泉水", 3},
      {"绿茶", 8},
      {"红茶", 8},
      {"咖啡", 15},
      {"奶茶", 12},
      {"果汁", 10},
      {"柠檬水", 8},
      {"酸梅汤", 6}},
     {{"小杯", 1}, {"中杯", 1.3}, {"大杯", 1.6}}},
    {"07",
     "日用品",
     false,
     {{"毛巾", 15},
      {"浴巾", 45},
      {"梳子", 12},
      {"发夹", 8},
      {"发圈", 5},
      {"化妆棉", 10},
      {"纸巾", 6},
      {"牙刷", 9}},
     {{"单件", 1}, {"两件装", 1.8}, {"礼盒装", 3}}},
    {"08",
     "美发工具",
     false,
     {{"卷发棒", 168}, {"直发夹板", 198}, {"电吹风", 258}, {"气垫梳", 68}},
     {{"标准款", 1}, {"专业款", 1.8}}},
};

// A gift that can be taken for points, written to dhsp.
struct Gift {
    const char* id;
    const char* name;
    int points;
};

const Gift kGifts[] = {
    {"001", "保温杯", 800},          {"002", "雨伞", 500},        {"003", "毛巾礼盒", 600},
    {"004", "护手霜礼盒", 1000},     {"005", "洗发水套装", 1500}, {"006", "电吹风", 3000},
    {"007", "按摩仪", 8000},         {"008", "代金券50元", 2000}, {"009", "代金券100元", 3800},
    {"010", "免费洗剪吹一次", 1200}, {"011", "面膜十片装", 900},  {"012", "精油套装", 5000},
};
// Must equal the smallest points value in kGifts: exchange() steps through the gifts until one is
// affordable, and its callers only guarantee this many points.
constexpr int kCheapestGift = 500;

// Employee i is written with id i + 1, the range commission() draws from; this array and
// kEmployeeTitles pair by index and must stay the same length.
const char* const kEmployees[] = {"周杰", "王丽", "陈晨", "刘洋", "张婷", "李强",
                                  "赵敏", "孙悦", "吴昊", "郑琳", "马超", "林嘉"};
const char* const kEmployeeTitles[] = {"店长",   "发型师", "发型师", "发型师", "美容师", "美容师",
                                       "美容师", "技师",   "技师",   "美甲师", "学徒",   "收银员"};

struct Operator {
    const char* id;
    const char* name;
};

// Index 0 is the administrator the database comes with; writeSettings adds only the others, and
// simulateDay uses the index as the operator on duty.
const Operator kOperators[] = {{"0001", "admin"}, {"0002", "张敏"}, {"0003", "李娜"}};

// ---------------------------------------------------------------------------
// Writing through the raw engine: a handful of statements prepared once and
// reused for millions of rows, inside one transaction.

struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Owns one prepared statement. Binds go to consecutive parameters counted by m_next, and run()
// steps once and rewinds the counter, so each call chain must bind exactly the parameters the SQL
// lists, in their order.
class Statement final {
public:
    // A statement that fails to compile throws with its SQL appended, so a mismatch with the
    // schema names the failing insert.
    Statement(sqlite3* db, const char* sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
            throw DatabaseError(std::string(sqlite3_errmsg(db)) + " -- " + sql);
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries such as the strings moment()
    // returns may be destroyed before run().
    Statement& text(std::string_view value) {
        check(sqlite3_bind_text(m_statement, m_next++, value.data(), int(value.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // An empty text becomes SQL NULL, which is how optional member fields are left empty.
    Statement& textOrNull(std::string_view value) { return value.empty() ? null() : text(value); }
    Statement& real(double value) {
        check(sqlite3_bind_double(m_statement, m_next++, value));
        return *this;
    }
    Statement& integer(qint64 value) {
        check(sqlite3_bind_int64(m_statement, m_next++, value));
        return *this;
    }
    Statement& null() {
        check(sqlite3_bind_null(m_statement, m_next++));
        return *this;
    }
    // The rows of a two-column select, as text.
    std::vector<std::pair<std::string, std::string>> rows() {
        // Steps until no row comes back and resets so the statement could run again; nothing is
        // bound here, so m_next is untouched.
        std::vector<std::pair<std::string, std::string>> result;
        while (sqlite3_step(m_statement) == SQLITE_ROW) {
            result.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, 0)),
                                reinterpret_cast<const char*>(sqlite3_column_text(m_statement, 1)));
        }
        sqlite3_reset(m_statement);
        return result;
    }

    // The statement is reset and the counter rewound before the result is checked, so a failed
    // step still leaves it ready for the next chain; any code other than SQLITE_DONE becomes a
    // DatabaseError with the connection's message.
    void run() {
        const int rc = sqlite3_step(m_statement);
        sqlite3_reset(m_statement);
        m_next = 1;
        if (rc != SQLITE_DONE) check(rc);
    }

private:
    // SQLITE_DONE is accepted as well, so run() can pass step codes through the same check as bind
    // codes.
    void check(int rc) {
        if (rc != SQLITE_OK && rc != SQLITE_DONE) throw DatabaseError(sqlite3_errmsg(m_db));
    }

    // Used only to fetch error messages for DatabaseError.
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    int m_next = 1;
};

// Runs SQL that returns no rows; SQLite's message is freed before the throw, and the SQL is
// appended to the error text.
void execute(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw DatabaseError(text + " -- " + sql);
    }
}

// ---------------------------------------------------------------------------
// Dates of the shop's business days, formatted once.

struct Day {
    // The date with two texts formatted once per day, so the millions of rows written per run do
    // not format dates again.
    QDate date;
    // Ten characters plus the terminator, enough for four-digit years.
    char text[11];    // yyyy-mm-dd
    char compact[9];  // yyyymmdd
};

std::string dateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// Formats a second of the day after the date, e.g. second 34215 gives the day's text followed by
// 09:30:15.
std::string moment(const Day& day, int second) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s %02d:%02d:%02d", day.text, second / 3600, second / 60 % 60,
                  second % 60);
    return buffer;
}

// The compact day followed by hhmmssmmm, e.g. second 34215 and millisecond 7 append 093015007, 17
// characters in all; used for the fdid columns.
std::string stamp(const Day& day, int second, int millisecond) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%02d%02d%02d%03d", day.compact, second / 3600, second / 60 % 60,
                  second % 60, millisecond);
    return buffer;
}

// Every text is bound as UTF-8, so Qt strings pass through here.
std::string utf8(const QString& text) {
    return text.toStdString();
}

// ---------------------------------------------------------------------------
// The shop being simulated.

enum CardKind { Discount = 0, StoredValue = 1, CountCard = 2 };
// Indexed by CardKind: the klx column gets the kind's number as text and klxmc this name.
const char* const kKindNames[] = {"折扣卡", "储值卡", "计次卡"};

// A catalogue entry kept in memory during the simulation; sales lower stock and restock raises it,
// and the sp row is written only after the last day.
struct Goods {
    std::string id, name, code, unit;
    int category;
    double price, cost, lowestRate, commission;
    int commissionKind;  // 1 percentage, 2 fixed amount per piece
    double stock;
    int specialPoints = 0;  // points per piece instead of points by amount
    bool service;
};

// A member's whole state: points, total, balance and carried change sale by sale, and the hyxx and
// card rows are written from their final values.
struct Member {
    // %08d of 10000001 + index stays eight digits up to index 89999998; the array leaves room for
    // the terminator.
    char card[12];
    std::string name, code, birth, mobile, phone, email, idType, idNumber, occupation, address, other, remark;
    std::string password;
    bool female = false;
    int kind = Discount;
    int level = 0;
    // -1 for discount cards, otherwise an index into kSchemes.
    int scheme = -1;
    // An index into m_days, not a date; makeMembers sorts members by it.
    int joinDay = 0;
    int joinSecond = 0;
    // chooseCustomer tries to avoid a member after this day index; INT_MAX means always usable.
    int lastUsableDay = INT_MAX;  // lost or expired after this day
    bool lost = false;
    std::string expiry;  // jzrq, empty when the card does not expire
    // Day index of the expiry, INT_MAX when the card has none; it may lie past the calendar's end.
    int expiryDay = INT_MAX;
    bool autoLevel = false;
    int operatorIndex = 0;
    // Index of an earlier member, or -1 for none.
    int introducer = -1;
    // balance is yuan on a stored-value card and remaining uses on a count card; carried is
    // spending not yet converted under a kind 2 scheme.
    double points = 0, total = 0, balance = 0, carried = 0;
};

// One payment split into the four tender columns that xfxx and hyjf both carry.
struct Payment {
    double cash = 0, card = 0, credit = 0, voucher = 0;
};

// Simulates the shop into an open connection: it builds everything in memory from one Rng and
// writes rows as the days are walked, counting them into the caller's GeneratorCounts.
class ShopGenerator final {
public:
    // Keeps a reference to counts, which the writers increment, so the caller's object must
    // outlive run().
    ShopGenerator(sqlite3* db, const GeneratorOptions& options, GeneratorCounts& counts)
        : m_db(db), m_options(options), m_counts(counts), m_rng(options.seed) {}

    // The order matters twice. Every step draws from the same Rng, so reordering changes the shop
    // a seed gives, and steps depend on earlier ones: planSales needs join days, the day loop
    // needs the prepared statements, and writeMembers and writeStock need the figures the days
    // leave behind.
    void run() {
        makeCalendar();
        writeSettings();
        writeCatalogue();
        makeMembers();
        planSales();
        prepareStatements();
        for (int day = 0; day < int(m_days.size()); ++day) simulateDay(day);
        writeMembers();
        writeStock();
    }

private:
    // --- calendar and plan -------------------------------------------------

    void makeCalendar() {
        // first is last minus the years plus one day, so every year of the range ends on last,
        // inclusive.
        const QDate last = m_options.lastDay;
        const QDate first = last.addYears(-m_options.years).addDays(1);
        for (QDate date = first; date <= last; date = date.addDays(1)) {
            Day day;
            day.date = date;
            std::snprintf(day.text, sizeof day.text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
            std::snprintf(day.compact, sizeof day.compact, "%04d%02d%02d", date.year(), date.month(),
                          date.day());
            m_days.push_back(day);
        }
    }

    // Sales follow the number of members who have joined, with busier
    // weekends and day-to-day noise; the counts add up to exactly --sales.
    void planSales() {
        const int days = int(m_days.size());
        std::vector<double> weights(days);
        double total = 0;
        int joined = 0;
        for (int day = 0; day < days; ++day) {
            while (joined < int(m_members.size()) && m_members[joined].joinDay <= day) ++joined;
            // Qt numbers Monday 1 through Sunday 7, so 6 and 7 are the weekend and 1 is a slower
            // Monday.
            const int weekday = m_days[day].date.dayOfWeek();
            const double busy = weekday >= 6 ? 1.35 : (weekday == 1 ? 0.8 : 1.0);
            // Weight = (joined members + 5% of all members) × weekday factor × noise in [0.75,
            // 1.25); the 5% keeps the first days, with few members, from having almost no sales.
            weights[day] = (joined + 0.05 * m_members.size()) * busy * (0.75 + 0.5 * m_rng.unit());
            total += weights[day];
        }
        m_salesPerDay.assign(days, 0);
        double cumulative = 0;
        qint64 given = 0;
        for (int day = 0; day < days; ++day) {
            cumulative += weights[day];
            // Each day takes its rounded share of the running total, and the last day takes
            // exactly --sales: 10 sales over three equal days gives targets 3, 7 and 10, hence 3,
            // 4 and 3 sales, with no rounding drift.
            const qint64 upTo = day + 1 == days ? m_options.sales
                                                : qint64(std::llround(m_options.sales * cumulative / total));
            // The difference of consecutive targets; it cannot go negative because the cumulative
            // weight only grows.
            m_salesPerDay[day] = int(upTo - given);
            given = upTo;
        }
    }

    // --- settings and catalogue ---------------------------------------------

    void writeSettings() {
        // Clears the levels the new database comes with before the shop's own are written.
        execute(m_db, "delete from zkk");
        Statement level(m_db, "insert into zkk (id,kmc,zkl,sx,xx) values (?,?,?,?,?)");
        for (const Level& l : kLevels)
            level.text(l.id).text(l.name).real(l.rate).real(l.from).real(l.to).run();

        // yetx is written as 0 for every scheme.
        Statement scheme(m_db,
                         "insert into czk (id,kmc,yhzl,yhzlid,yhl,ljxf,zhje,yetx) values (?,?,?,?,?,?,?,0)");
        for (const Scheme& s : kSchemes) {
            scheme.text(s.id)
                .text(s.name)
                .text(s.kindName)
                .integer(s.kind)
                .textOrNull(s.factor)
                .real(s.threshold)
                .real(s.amount)
                .run();
        }

        Statement op(m_db, "insert into gly (id,glymc,mm) values (?,?,?)");
        for (const Operator& o : kOperators) {
            if (std::string_view(o.id) == "0001") continue;  // the administrator comes with the database
            // Each added operator gets the hash of an empty password.
            op.text(o.id).text(o.name).text(utf8(HashPassword(QString()))).run();
            // Copies the administrator's rights row; the update below then gives the row found by
            // last_insert_rowid() the new operator's id.
            execute(m_db, "insert into qx select * from qx where glyid='0001'");
            Statement rights(m_db, "update qx set glyid=? where rowid=last_insert_rowid()");
            rights.text(o.id).run();
        }

        Statement employee(m_db, "insert into ygxx (id,ygmc,zw,lxdh,lxdz,bz) values (?,?,?,?,?,?)");
        for (int i = 0; i < int(std::size(kEmployees)); ++i) {
            // Ids start at 1, the range commission() draws employees from; each employee gets a
            // random mobile and address.
            employee.integer(i + 1)
                .text(kEmployees[i])
                .text(kEmployeeTitles[i])
                .text(mobile())
                .text(address())
                .text("")
                .run();
        }

        Statement gift(m_db, "insert into dhsp (id,spmc,dhjf,sl,jm) values (?,?,?,?,?)");
        for (const Gift& g : kGifts) {
            // Each gift starts with 999 in stock and a short code made from its name.
            gift.text(g.id).text(g.name).real(g.points).real(999).text(code(g.name)).run();
        }
    }

    void writeCatalogue() {
        // lbzk is written as 1 for every category.
        Statement category(m_db, "insert into lb (id,lbmc,lbzk,jm) values (?,?,1,?)");
        for (int c = 0; c < int(std::size(kCategories)); ++c) {
            const Category& cat = kCategories[c];
            category.text(cat.id).text(cat.name).text(code(cat.name)).run();
            int serial = 0;
            // An unnamed variant with factor 1, so a category without variants still yields each
            // item once, under its bare name.
            const std::vector<Priced> plain{{"", 1}};
            const auto& variants = cat.variants.empty() ? plain : cat.variants;
            for (const Priced& item : cat.items) {
                for (const Priced& variant : variants) {
                    Goods g;
                    char id[16];
                    // The category id plus a three-digit serial within the category, e.g. category
                    // 04 and serial 5 give 04005.
                    std::snprintf(id, sizeof id, "%s%03d", cat.id, ++serial);
                    g.id = id;
                    // A variant's name follows the item in full-width brackets; the empty plain
                    // variant adds nothing.
                    g.name = std::string(item.name) +
                             (*variant.name ? std::string("（") + variant.name + "）" : std::string());
                    g.code = code(g.name.c_str());
                    g.category = c;
                    g.service = cat.service;
                    // Services are sold per time, drinks by the cup and the rest per piece.
                    g.unit = cat.service ? "次" : (c == 5 ? "杯" : "件");
                    // Prices are whole yuan, e.g. 洗发水 45 × 0.6 gives 27; cost is 30% of the price
                    // for services and 60% for retail.
                    g.price = std::round(item.price * variant.price);
                    g.cost = round2(g.price * (cat.service ? 0.3 : 0.6));
                    // The lowest rate a sale may apply: 0.8 for services, and for retail half the
                    // goods at 0.9, half at full price.
                    g.lowestRate = cat.service ? 0.8 : (m_rng.chance(0.5) ? 0.9 : 1.0);
                    g.commissionKind = m_rng.chance(0.6) ? 1 : 2;
                    // Retail earns no commission; kind 1 is a percentage of 5 to 15, kind 2 a
                    // fixed amount per piece, e.g. price 280 with a draw of 10 gives 28.
                    g.commission = !cat.service ? 0
                                   : g.commissionKind == 1
                                       ? m_rng.between(5, 15)
                                       : std::round(g.price * m_rng.between(5, 15) / 100.0);
                    // Services get stock no sale will run down, and restock skips them.
                    g.stock = cat.service ? 99999 : m_rng.between(100, 600);
                    m_goods.push_back(std::move(g));
                    // Service goods' indexes, the only goods countSale draws from.
                    if (cat.service) m_services.push_back(int(m_goods.size()) - 1);
                }
            }
        }
        // Popular goods sell most: shuffle so that popularity does not follow the catalogue order.
        m_goodsByPopularity.resize(m_goods.size());
        for (int i = 0; i < int(m_goods.size()); ++i) m_goodsByPopularity[i] = i;
        // A Fisher–Yates shuffle on the shop's own Rng, so the popularity order is the same on
        // every machine.
        for (int i = int(m_goods.size()) - 1; i > 0; --i)
            std::swap(m_goodsByPopularity[i], m_goodsByPopularity[m_rng.below(i + 1)]);

        // A few retail goods earn fixed points per piece.
        Statement special(m_db, "insert into tssp (spid,spmc,jm,lbid,dj,jf) values (?,?,?,?,?,?)");
        // Walks the popularity order and marks the first four retail goods, so the special points
        // land on goods that sell often, alternating 5 and 10 points per piece.
        for (int n = 0, i = 0; n < 4 && i < int(m_goods.size()); ++i) {
            Goods& g = m_goods[m_goodsByPopularity[i]];
            if (g.service) continue;
            g.specialPoints = n % 2 ? 10 : 5;
            special.text(g.id)
                .text(g.name)
                .text(g.code)
                .text(kCategories[g.category].id)
                .real(g.price)
                .real(g.specialPoints)
                .run();
            ++n;
        }
        // Counted here although the sp rows are written only after the simulation.
        m_counts.goods = qint64(m_goods.size());
    }

    // Runs last, so each goods row carries the stock the final day left.
    void writeStock() {
        Statement goods(
            m_db,
            "insert into sp (id,spmc,jm,lbid,dw,dj,jhdj,sl,dzl,tcje,tclb) values (?,?,?,?,?,?,?,?,?,?,?)");
        for (const Goods& g : m_goods) {
            goods.text(g.id)
                .text(g.name)
                .text(g.code)
                .text(kCategories[g.category].id)
                .text(g.unit)
                .real(g.price)
                .real(g.cost)
                .real(g.stock)
                .real(g.lowestRate)
                .real(g.commission)
                .real(g.commissionKind)
                .run();
        }
    }

    // --- members ---------------------------------------------------------------

    void makeMembers() {
        const int count = m_options.members;
        const int days = int(m_days.size());
        // A sixth of the members came over from the shop's paper records on the
        // first day; the rest joined one by one over the years.
        std::vector<int> joinDays(count);
        // Member 0 always joins on day 0, which ensures chooseCustomer has someone to pick on the
        // first day; the chance is only drawn for the other members.
        for (int i = 0; i < count; ++i) joinDays[i] = (i == 0 || m_rng.chance(0.15)) ? 0 : m_rng.below(days);
        // Sorting makes member order follow join order; planSales and simulateDay both treat the
        // joined members as a prefix of m_members.
        std::sort(joinDays.begin(), joinDays.end());
        // m_members is sized here and never again, so the pointer kept in m_lastSaleMember stays
        // valid through the simulation.
        m_members.resize(count);
        for (int i = 0; i < count; ++i) makeMember(i, joinDays[i]);
    }

    void makeMember(int index, int joinDay) {
        Member& m = m_members[index];
        // Cards are numbered from 10000001 in join order.
        std::snprintf(m.card, sizeof m.card, "%08d", 10000001 + index);
        m.joinDay = joinDay;
        // Joining happens between 09:00 and 21:00.
        m.joinSecond = m_rng.between(9 * 3600, 21 * 3600);
        m.female = m_rng.chance(0.62);
        m.name = pickWeighted(m_rng, kSurnames);
        const int given = m_rng.chance(0.35) ? 1 : 2;
        for (int i = 0; i < given; ++i)
            m.name += m.female ? pick(m_rng, kFemaleGiven) : pick(m_rng, kMaleGiven);
        m.code = code(m.name.c_str());
        const QDate joined = m_days[joinDay].date;
        QDate birth;
        if (m_rng.chance(0.8)) {
            // 80% have a birthday 16 to 70 years before joining, moved back by up to 364 more
            // days.
            birth = joined.addYears(-m_rng.between(16, 70)).addDays(-m_rng.below(365));
            m.birth = dateText(birth);
        }
        if (m_rng.chance(0.92)) m.mobile = mobile();
        if (m_rng.chance(0.1)) m.phone = "0571-8" + digits(7);
        if (m_rng.chance(0.12))
            m.email = m_rng.chance(0.6) ? digits(m_rng.between(6, 10)) + "@qq.com"
                                        : lower(m.code) + digits(4) + "@163.com";
        m.idType = pickWeighted(m_rng, kIdTypes);
        // An identity number is made only for 身份证 holders with a known birthday, and only for 30%
        // of them, since it encodes the birthday.
        if (m.idType == "身份证" && birth.isValid() && m_rng.chance(0.3))
            m.idNumber = idNumber(birth, m.female);
        if (m_rng.chance(0.3)) m.occupation = pick(m_rng, kOccupations);
        if (m_rng.chance(0.4)) m.address = address();
        if (m_rng.chance(0.03)) m.other = pick(m_rng, kOtherNotes);
        if (m_rng.chance(0.02)) m.remark = pick(m_rng, kOtherNotes);
        m.operatorIndex = m_rng.below(int(std::size(kOperators)));
        // From member 101 on, 5% name an introducer, always an earlier member because below(index)
        // stays under index.
        if (index > 100 && m_rng.chance(0.05)) m.introducer = m_rng.below(index);

        const double kind = m_rng.unit();
        // 60% discount cards, 30% stored-value cards, 10% count cards.
        m.kind = kind < 0.6 ? Discount : (kind < 0.9 ? StoredValue : CountCard);
        if (m.kind == Discount) {
            m.autoLevel = m_rng.chance(0.6);
            // Members brought over from the old records keep the points they had.
            if (joinDay == 0 && m_rng.chance(0.5)) m.points = m_rng.between(0, 6000);
            // Auto-levelled members start at the level their points give; the rest are 85% level
            // 0, else level 1 or 2.
            m.level = m.autoLevel ? levelFor(m.points) : (m_rng.chance(0.85) ? 0 : m_rng.between(1, 2));
        } else if (m.kind == StoredValue) {
            m.scheme = pick(m_rng, kStoredValueSchemes);
            // Stored-value members: 80% level 0, 15% level 1, 5% level 2.
            m.level = m_rng.chance(0.8) ? 0 : (m_rng.chance(0.75) ? 1 : 2);
            m.password = digits(6);
        } else {
            m.scheme = pick(m_rng, kCountSchemes);
            m.password = digits(6);
        }
        // Some cards are sold for a fixed term; a few get lost.
        if (m_rng.chance(0.08)) {
            const QDate expiry = joined.addYears(m_rng.between(1, 3));
            m.expiry = dateText(expiry);
            // The expiry as a day index, counted from the join day; it may fall past the last day.
            m.expiryDay = joinDay + int(joined.daysTo(expiry));
            m.lastUsableDay = std::min(m.lastUsableDay, m.expiryDay);
        }
        if (m_rng.chance(0.005)) {
            m.lost = true;
            // A lost card becomes unusable on a random day between joining and the last day.
            m.lastUsableDay = std::min(m.lastUsableDay, joinDay + m_rng.below(int(m_days.size()) - joinDay));
        }
    }

    // Returns the first level whose inclusive range holds the points, e.g. 5000 gives index 2
    // (金卡会员).
    static int levelFor(double points) {
        for (int i = 0; i < kLevelCount; ++i) {
            if (points >= kLevels[i].from && points <= kLevels[i].to) return i;
        }
        return kLevelCount - 1;
    }

    // Written after the simulation, so hyxx and the card rows carry the final points, totals and
    // balances.
    void writeMembers() {
        Statement member(
            m_db,
            "insert into hyxx (hykh,hyxm,xmjm,xb,csrq,dwzy,yddh,gddh,dzyj,zjlx,zjhm,lxdz,qtxx,klx,klxmc,"
            "kmc,hyjf,hyje,knje,syje,zxzt,bzxx,jrrq,gly,fdid,fid) "
            "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,?,?,?,?,?,?)");
        Statement discountCard(m_db,
                               "insert into hyzkk (hykh,kid,kzt,khrq,jf,ljje,bz,jzzt,jzrq,zdsj,fdid) "
                               "values (?,?,?,?,?,?,?,?,?,?,?)");
        Statement valueCard(m_db,
                            "insert into hyczk (hykh,kid,kzt,khrq,mm,dqje,ljje,zhlj,bz,jzzt,jzrq,zdsj,fdid) "
                            "values (?,?,?,?,?,?,?,?,?,?,?,?,?)");
        Statement reminder(m_db,
                           "insert into tx (hykh,txlx,txlxmc,txfs,txfsmc,txsj,txsjmc,txnr,lxzt,ztmc,lrrq) "
                           "values (?,?,?,?,?,?,?,?,'0','未联系',?)");
        const int lastDay = int(m_days.size()) - 1;
        for (const Member& m : m_members) {
            const Day& joined = m_days[m.joinDay];
            const std::string joinedText = joined.text;
            // The saved stamp gets a random millisecond.
            const std::string savedAt = stamp(joined, m.joinSecond, m_rng.below(1000));
            // The start-up expiry has already run on every day before today.
            const bool expired = m.expiryDay < lastDay - 1;
            const bool usable = !m.lost && !expired;
            const char* state = usable ? "可用" : "不可用";
            member.text(m.card)
                .text(m.name)
                .text(m.code)
                .text(m.female ? "女" : "男")
                .textOrNull(m.birth)
                .textOrNull(m.occupation)
                .textOrNull(m.mobile)
                .textOrNull(m.phone)
                .textOrNull(m.email)
                .text(m.idType)
                .textOrNull(m.idNumber)
                .textOrNull(m.address)
                .textOrNull(m.other)
                .text(std::to_string(m.kind))
                .text(kKindNames[m.kind])
                .text(kLevels[m.level].name)
                .real(m.points)
                .real(m.total);
            // knje is NULL for discount cards and the card's balance (yuan or uses) otherwise; the
            // next column is the SQL's literal 0.
            if (m.kind == Discount) {
                member.null();
            } else {
                member.real(m.balance);
            }
            // zxzt is 1 for a lost card.
            member.text(m.lost ? "1" : "0")
                .textOrNull(m.remark)
                .text(joinedText)
                .text(kOperators[m.operatorIndex].name)
                .text(savedAt)
                .textOrNull(m.introducer >= 0 ? std::string(m_members[m.introducer].card) : std::string())
                .run();

            // jzzt is 1 when the card has an expiry, and zdsj carries the auto-level flag.
            if (m.kind == Discount) {
                discountCard.text(m.card)
                    .text(kLevels[m.level].id)
                    .text(state)
                    .text(joinedText)
                    .real(m.points)
                    .real(m.total)
                    .textOrNull(m.remark)
                    .integer(m.expiry.empty() ? 0 : 1)
                    .textOrNull(m.expiry)
                    .text(m.autoLevel ? "1" : "0")
                    .text(savedAt)
                    .run();
                ++m_counts.discountCards;
            } else {
                // For count cards ljje is 0 and dqje holds the remaining uses; zhlj carries the
                // spending not yet converted.
                valueCard.text(m.card)
                    .text(kSchemes[m.scheme].id)
                    .text(state)
                    .text(joinedText)
                    .text(m.password)
                    .real(m.balance)
                    .real(m.kind == StoredValue ? m.total : 0)
                    .real(m.carried)
                    .textOrNull(m.remark)
                    .integer(m.expiry.empty() ? 0 : 1)
                    .textOrNull(m.expiry)
                    .text(m.autoLevel ? "1" : "0")
                    .text(savedAt)
                    .run();
                // Counted by kind, so the three card counts add up to the member count.
                ++(m.kind == StoredValue ? m_counts.storedValueCards : m_counts.countCards);
            }

            // Every member gets the birthday reminder when added; a few have another one.
            const std::string monthDay =
                m.birth.empty() ? "0000" : m.birth.substr(5, 2) + m.birth.substr(8, 2);
            // The birthday reminder always uses mode 5 with the birthday as mmdd, or 0000 when the
            // birthday is unknown.
            reminder.text(m.card)
                .text("0")
                .text("生日提醒")
                .integer(5)
                .text("生日提醒")
                .text(monthDay)
                .text("生日前3天")
                .text("生日提醒")
                .text(joinedText)
                .run();
            ++m_counts.reminders;
            if (m_rng.chance(0.03)) {
                writeOtherReminder(reminder, m);
                ++m_counts.reminders;
            }
        }
        m_counts.members = qint64(m_members.size());
    }

    // Mode 1 is one date between joining and the last day, 2 a weekly mask, 3 a day of the month
    // from 1 to 28, and 4 a yearly mmdd, e.g. month 3 and day 7 give 0307 and 3月7号.
    void writeOtherReminder(Statement& reminder, const Member& m) {
        const char* const texts[] = {"回访护理效果", "提醒续卡", "节日问候", "预约到店", "产品到货通知"};
        const int mode = m_rng.between(1, 4);
        std::string schedule, words;
        const char* modeName = "一次性";
        if (mode == 1) {
            schedule = words = dateText(m_days[m_rng.between(m.joinDay, int(m_days.size()) - 1)].date);
        } else if (mode == 2) {
            modeName = "每周";
            const char* const numerals[] = {"一", "二", "三", "四", "五", "六", "七"};
            for (int day = 0; day < 7; ++day) {
                const bool on = m_rng.chance(0.3);
                // Builds a seven-character mask such as 0100100 with words 二五; if no day is drawn
                // the mask is all zeros and the words text is empty.
                schedule += on ? '1' : '0';
                if (on) words += numerals[day];
            }
        } else if (mode == 3) {
            modeName = "每月";
            const int day = m_rng.between(1, 28);
            schedule = std::to_string(day);
            words = schedule + "号";
        } else {
            modeName = "每年";
            const int month = m_rng.between(1, 12), day = m_rng.between(1, 28);
            char text[32];
            std::snprintf(text, sizeof text, "%02d%02d", month, day);
            schedule = text;
            words = std::to_string(month) + "月" + std::to_string(day) + "号";
        }
        reminder.text(m.card)
            .text("1")
            .text("其他提醒")
            .integer(mode)
            .text(modeName)
            .text(schedule)
            .text(words)
            .text(pick(m_rng, texts))
            .text(m_days[m.joinDay].text)
            .run();
    }

    // --- a day of business -----------------------------------------------------

    void prepareStatements() {
        // The seven statements are reused for every day's rows and finalized when the generator, a
        // temporary in fill, is destroyed, which happens before the indexes are rebuilt.
        m_sale = std::make_unique<Statement>(
            m_db,
            "insert into xfxx (id,hykh,xfrq,xfje,dzhje,je,sdjf,xj,czk,xyk,djq,czy,bz,fdid) "
            "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        m_line = std::make_unique<Statement>(
            m_db, "insert into xfsp (xfid,hykh,spid,dj,sl,dzl,zhje,hjje) values (?,?,?,?,?,?,?,?)");
        m_commission = std::make_unique<Statement>(
            m_db, "insert into ygtc (yg,rq,xsid,hykh,spid,sl,xfje,tclb,tcje) values (?,?,?,?,?,?,?,?,?)");
        m_payment = std::make_unique<Statement>(
            m_db,
            "insert into hyjf (hykh,jfrq,jfje,yhje,sjjf,czy,qtbz,xj,czk,xyk,djq,fdid) "
            "values (?,?,?,?,?,?,?,?,?,?,?,?)");
        // The quantity is fixed at 1: each exchange takes one piece.
        m_exchange = std::make_unique<Statement>(
            m_db, "insert into dhspjl (hykh,spbh,dhrq,sl,dhjf,gly) values (?,?,?,1,?,?)");
        m_stockIn =
            std::make_unique<Statement>(m_db, "insert into spjh (rq,spid,sl,czy,bz) values (?,?,?,?,?)");
        m_log = std::make_unique<Statement>(m_db, "insert into rz (rznr,sj) values (?,?)");
    }

    // A day runs the login log, opens cards for members joining that day, runs the day's sales at
    // sorted random times, restocks, and logs out.
    void simulateDay(int day) {
        const Day& today = m_days[day];
        // Two cashiers take turns; the manager stands in now and then.
        m_onDuty = m_rng.chance(0.1) ? 0 : 1 + day % 2;
        const std::string operatorName = kOperators[m_onDuty].name;
        m_log->text("操作员：" + operatorName + "登录系统")
            .text(moment(today, 8 * 3600 + m_rng.below(1800)))
            .run();

        // Cards are opened before any sale, so a member can buy on their join day; m_joined only
        // grows.
        while (m_joined < int(m_members.size()) && m_members[m_joined].joinDay <= day)
            openCard(m_members[m_joined++]);

        const int sales = m_salesPerDay[day];
        std::vector<int> seconds(sales);
        // Sales fall between 09:00 and 21:30 and are sorted, so the serials in sale ids follow
        // time order.
        for (int& second : seconds) second = m_rng.between(9 * 3600, 21 * 3600 + 1800);
        std::sort(seconds.begin(), seconds.end());
        for (int serial = 0; serial < sales; ++serial) {
            Member& member = m_members[chooseCustomer(day)];
            if (member.kind == CountCard) {
                countSale(member, day, serial, seconds[serial]);
            } else {
                goodsSale(member, day, serial, seconds[serial]);
            }
        }
        restock(day);
        m_log->text("操作员：" + operatorName + "退出系统")
            .text(moment(today, 22 * 3600 + m_rng.below(1800)))
            .run();
    }

    // Makes up to eight draws among joined members for one still usable that day; if all eight
    // fail, the last draw is used anyway.
    int chooseCustomer(int day) {
        int candidate = 0;
        for (int attempt = 0; attempt < 8; ++attempt) {
            candidate = m_rng.below(m_joined);
            if (day <= m_members[candidate].lastUsableDay) break;
        }
        return candidate;
    }

    // 65% cash, 20% credit, 5% voucher, and 10% a voucher of 50 or 100 with the rest in cash.
    Payment splitPayment(double amount) {
        Payment p;
        const double kind = m_rng.unit();
        if (kind < 0.65) {
            p.cash = amount;
        } else if (kind < 0.85) {
            p.credit = amount;
        } else if (kind < 0.9) {
            p.voucher = amount;
        } else {
            // The voucher is capped at the amount, e.g. 30 gives a voucher of 30 and no cash,
            // while 230 with a 100 voucher leaves 130 in cash.
            p.voucher = std::min(amount, double(50 * m_rng.between(1, 2)));
            p.cash = round2(amount - p.voucher);
        }
        return p;
    }

    void openCard(Member& m) {
        // Discount cards carry no money, so opening one writes no payment.
        if (m.kind == Discount) return;
        const Scheme& scheme = kSchemes[m.scheme];
        if (m.kind == StoredValue) {
            const WeightedItem<int> amounts[] = {{0, 0.03},   {500, 0.3},   {1000, 0.35},
                                                 {2000, 0.2}, {3000, 0.08}, {5000, 0.04}};
            // 3% of stored-value cards open with 0, which still writes a payment row of zero.
            deposit(m, m.joinDay, m.joinSecond, pickAmount(amounts), "会员开户交费");
        } else {
            // Count cards buy 1 to 3 packages, e.g. two packages of 二十次卡 pay 1000.
            deposit(m, m.joinDay, m.joinSecond, scheme.threshold * m_rng.between(1, 3), "会员开户交费");
        }
    }

    template <size_t N>
    int pickAmount(const WeightedItem<int> (&items)[N]) {
        return pickWeighted(m_rng, items);
    }

    // An opening payment or a recharge: money paid, what the card gains.
    void deposit(Member& m, int day, int second, double paid, const char* note) {
        // Count cards are credited uses, kind 1 schemes get the bonus factor, and kind 2 schemes
        // are credited exactly what is paid.
        const Scheme& scheme = kSchemes[m.scheme];
        double credited = paid, bonus = 0;
        if (m.kind == CountCard) {
            // Uses per package times packages bought: 600 paid for 十次卡 (300 for 10) credits 20
            // uses.
            credited = scheme.amount * (paid / scheme.threshold);
        } else if (scheme.kind == 1) {
            // 1000 paid under factor 1.2 credits 1200, of which 200 is recorded as the bonus.
            credited = round2(paid * std::stod(scheme.factor));
            bonus = round2(credited - paid);
        }
        m.balance = round2(m.balance + credited);
        Payment p;
        // A zero payment leaves every tender at zero.
        if (paid > 0) {
            const double kind = m_rng.unit();
            if (kind < 0.6) {
                p.cash = paid;
            } else if (kind < 0.95) {
                p.credit = paid;
            } else {
                // The remaining 5% pay 100 in cash and the rest on credit; every nonzero payment
                // made by the callers is at least 300.
                p.cash = 100;
                p.credit = paid - 100;
            }
        }
        const Day& d = m_days[day];
        m_payment->text(m.card)
            .text(moment(d, second))
            .real(paid)
            .real(bonus)
            .real(scheme.kind == 1 ? credited : paid)
            .text(kOperators[m_onDuty].name)
            .text(note)
            .real(p.cash)
            .real(p.card)
            .real(p.credit)
            .real(p.voucher)
            .text(stamp(d, second, m_rng.below(1000)))
            .run();
        ++m_counts.payments;
    }

    // Goods sales fill dzhje and sdjf while count sales leave them NULL; je, the running total, is
    // filled only for stored-value cards.
    void writeSale(const Member& m, const std::string& id, const std::string& at, const std::string& savedAt,
                   double amount, bool goodsSale, double runningTotal, double points, const Payment& p) {
        m_sale->text(id).text(m.card).text(at).real(amount);
        if (goodsSale) {
            m_sale->real(amount);
        } else {
            m_sale->null();
        }
        if (m.kind == StoredValue) {
            m_sale->real(runningTotal);
        } else {
            m_sale->null();
        }
        if (goodsSale) {
            m_sale->real(points);
        } else {
            m_sale->null();
        }
        m_sale->real(p.cash)
            .real(p.card)
            .real(p.credit)
            .real(p.voucher)
            .text(kOperators[m_onDuty].name)
            .textOrNull(m_rng.chance(0.02) ? pick(m_rng, kSaleNotes) : "")
            .text(savedAt)
            .run();
        ++m_counts.sales;
    }

    // The compact day followed by 10001 + serial, so the day's first sale ends in 10001.
    std::string saleId(int day, int serial) const {
        return m_days[day].compact + std::to_string(10001 + serial);
    }

    void goodsSale(Member& m, int day, int serial, int second) {
        struct Line {
            const Goods* goods;
            double quantity, rate, price, total;
        };
        // At most four lines, matching the size of lines below.
        const WeightedItem<int> lineCounts[] = {{1, 0.4}, {2, 0.3}, {3, 0.2}, {4, 0.1}};
        const int lineCount = pickAmount(lineCounts);
        const double memberRate = kLevels[m.level].rate;
        Line lines[4];
        double amount = 0, eligible = 0, specialPoints = 0;
        for (int i = 0; i < lineCount; ++i) {
            Line& line = lines[i];
            // Power 2 skews toward the front of the popularity order: with 100 goods a unit draw
            // of 0.5 lands on index 25, so the top quarter gets half of all picks.
            Goods& g = m_goods[m_goodsByPopularity[m_rng.skewed(int(m_goods.size()), 2.0)]];
            line.goods = &g;
            // Services are sold once per line; retail 80% once, otherwise 2 or 3 pieces.
            line.quantity = g.service ? 1 : (m_rng.chance(0.8) ? 1 : m_rng.between(2, 3));
            // The member's level rate, but never below the goods' lowest rate: 钻石会员 at 0.85 on
            // goods with a floor of 0.9 pays 0.9.
            line.rate = std::max(memberRate, g.lowestRate);
            line.price = round2(g.price * line.rate);
            line.total = round2(line.price * line.quantity);
            amount += line.total;
            if (g.specialPoints) {
                specialPoints += g.specialPoints * line.quantity;
            } else {
                eligible += line.total;
            }
            // Stock drops with each piece sold; the day's restock refills retail goods that fall
            // below 30.
            g.stock -= line.quantity;
        }
        // Each line is rounded to cents and the sum is rounded again, so the sale amount equals
        // its lines to the cent.
        amount = round2(amount);
        // One point per yuan (the shop's points rule), whole yuan only.
        const double points = specialPoints + std::floor(eligible);

        // 70% of stored-value members whose balance falls short recharge first; the recharge is at
        // least the amount rounded up to 500, e.g. 1230 gives 1500, so afterwards the balance
        // covers the sale.
        if (m.kind == StoredValue && m.balance < amount && m_rng.chance(0.7)) {
            const WeightedItem<int> amounts[] = {{500, 0.4}, {1000, 0.4}, {2000, 0.15}, {3000, 0.05}};
            // The recharge is dated ten minutes before the sale, but not before 09:00.
            deposit(m, day, std::max(9 * 3600, second - 600),
                    std::max<double>(pickAmount(amounts), std::ceil(amount / 500) * 500), "");
        }
        Payment p;
        double runningTotal = 0;
        if (m.kind == StoredValue) {
            // The card pays what it can and cash covers the rest, which only remains when no
            // recharge happened.
            p.card = std::min(m.balance, amount);
            p.cash = round2(amount - p.card);
            const bool sameMember = m_lastSaleMember == &m;
            // Consecutive sales of the same stored-value member accumulate: 100 and then 50 give
            // 150; any other sale in between starts the total again.
            runningTotal =
                sameMember && m_lastRunningTotal >= 0 ? round2(m_lastRunningTotal + amount) : amount;
            const Scheme& scheme = kSchemes[m.scheme];
            if (scheme.kind == 2) {
                const double toward = round2(amount + m.carried);
                // Whole yuan of spending plus carry, divided by the threshold: a sale of 800 with
                // 300.5 carried gives 1100.5, one conversion, 100.5 carried forward and 50
                // credited.
                const int conversions = int(std::floor(toward)) / int(scheme.threshold);
                m.carried = round2(toward - scheme.threshold * conversions);
                m.balance = round2(m.balance + scheme.amount * conversions);
            }
            // The card payment is taken after any conversion credit has been added.
            m.balance = round2(m.balance - p.card);
        } else {
            p = splitPayment(amount);
        }
        if (m.kind == StoredValue || amount + m.total > 0) m.points += points;
        m.total = round2(m.total + amount);

        const Day& d = m_days[day];
        const std::string id = saleId(day, serial);
        const std::string at = moment(d, second);
        writeSale(m, id, at, stamp(d, second, m_rng.below(1000)), amount, true, runningTotal, points, p);
        m_lastSaleMember = &m;
        // -1 marks the running total as not continuable by the next sale.
        m_lastRunningTotal = m.kind == StoredValue ? runningTotal : -1;

        for (int i = 0; i < lineCount; ++i) {
            const Line& line = lines[i];
            m_line->text(id)
                .text(m.card)
                .text(line.goods->id)
                .real(line.goods->price)
                .real(line.quantity)
                .real(line.rate)
                .real(line.price)
                .real(line.total)
                .run();
            ++m_counts.saleLines;
            // 60% of service lines earn a commission, reckoned on the line's unit price.
            if (line.goods->service && m_rng.chance(0.6))
                commission(m, id, at, *line.goods, line.quantity, line.price);
        }

        // Auto-levelled discount members move to the level their new points give.
        if (m.kind == Discount && m.autoLevel) m.level = levelFor(m.points);
        // 3% of discount members with enough points for the cheapest gift take one two minutes
        // later.
        if (m.kind == Discount && m.points >= kCheapestGift && m_rng.chance(0.03))
            exchange(m, day, second + 120);
    }

    void countSale(Member& m, int day, int serial, int second) {
        // 85% of visits use one time, the rest two.
        const double uses = m_rng.chance(0.85) ? 1 : 2;
        // When fewer uses remain than this visit needs, 1 or 2 packages are bought first, dated up
        // to ten minutes earlier.
        if (m.balance < uses) {
            deposit(m, day, std::max(9 * 3600, second - 600),
                    kSchemes[m.scheme].threshold * m_rng.between(1, 2), "");
        }
        m.balance -= uses;
        const Goods& g = m_goods[m_services[m_rng.skewed(int(m_services.size()), 1.5)]];
        // The service price times uses times its lowest rate, e.g. 洗剪吹 38 × 2 × 0.8 = 60.8, a unit
        // price of 30.4.
        const double total = round2(g.price * uses * g.lowestRate);
        const double price = round2(total / uses);

        const Day& d = m_days[day];
        const std::string id = saleId(day, serial);
        const std::string at = moment(d, second);
        // The amount column records the uses, and Payment() leaves every tender at zero because
        // nothing is paid at the counter.
        writeSale(m, id, at, stamp(d, second, m_rng.below(1000)), uses, false, 0, 0, Payment());
        m_lastSaleMember = &m;
        m_lastRunningTotal = -1;
        m_line->text(id)
            .text(m.card)
            .text(g.id)
            .real(g.price)
            .real(uses)
            .real(g.lowestRate)
            .real(price)
            .real(total)
            .run();
        ++m_counts.saleLines;
        if (m_rng.chance(0.7)) commission(m, id, at, g, uses, price);
    }

    // The employee is drawn from ids 1 to 12, as written by writeSettings; the goods supply the
    // commission kind and amount.
    void commission(const Member& m, const std::string& saleId, const std::string& at, const Goods& g,
                    double quantity, double price) {
        m_commission->integer(1 + m_rng.below(int(std::size(kEmployees))))
            .text(at)
            .text(saleId)
            .text(m.card)
            .text(g.id)
            .real(quantity)
            .real(price)
            .real(g.commissionKind)
            .real(g.commission)
            .run();
        ++m_counts.commissions;
    }

    // Starts at a random gift and steps forward, wrapping, until one is affordable; this ends
    // because the caller checked the member has at least kCheapestGift points.
    void exchange(Member& m, int day, int second) {
        int choice = m_rng.below(int(std::size(kGifts)));
        while (kGifts[choice].points > m.points) choice = (choice + 1) % int(std::size(kGifts));
        const Gift& gift = kGifts[choice];
        m.points -= gift.points;
        m_exchange->text(m.card)
            .text(gift.id)
            .text(moment(m_days[day], std::min(second, 86399)))
            .real(gift.points)
            .text(kOperators[m_onDuty].name)
            .run();
        ++m_counts.exchanges;
        if (m.autoLevel) m.level = levelFor(m.points);
    }

    // Retail goods under 30 in stock get 200 to 500 pieces at 21:40.
    void restock(int day) {
        for (Goods& g : m_goods) {
            if (g.service || g.stock >= 30) continue;
            const double quantity = 100 * m_rng.between(2, 5);
            g.stock += quantity;
            m_stockIn->text(moment(m_days[day], 21 * 3600 + 2400))
                .text(g.id)
                .real(quantity)
                .text(kOperators[m_onDuty].name)
                .text("")
                .run();
        }
    }

    // --- small texts -------------------------------------------------------------

    std::string digits(int count) {
        // Each character is drawn separately, so leading zeros are kept.
        std::string text(count, '0');
        for (char& c : text) c = char('0' + m_rng.below(10));
        return text;
    }

    // A weighted three-digit head and eight digits make an eleven-digit number.
    std::string mobile() { return std::string(pickWeighted(m_rng, kMobilePrefixes)) + digits(8); }

    // District, street and house number, with 60% adding building, unit and a room such as 1203室.
    std::string address() {
        std::string text = std::string(pick(m_rng, kDistricts)) + pick(m_rng, kStreets) +
                           std::to_string(m_rng.between(1, 399)) + "号";
        if (m_rng.chance(0.6)) {
            text += std::to_string(m_rng.between(1, 30)) + "幢" + std::to_string(m_rng.between(1, 4)) +
                    "单元" + std::to_string(m_rng.between(1, 18)) + "0" +
                    std::to_string(m_rng.between(1, 4)) + "室";
        }
        return text;
    }

    // An 18-digit resident identity number with its check digit.
    std::string idNumber(const QDate& birth, bool female) {
        const char* const regions[] = {"330106", "330105", "330102", "330108", "330110", "330109", "330602"};
        // A sequence from 0 to 999 that is odd for men and even for women.
        int sequence = m_rng.between(0, 499) * 2 + (female ? 0 : 1);
        // Six region digits, an eight-digit birthday and a three-digit sequence fill 17 characters
        // plus the terminator.
        char body[18];
        std::snprintf(body, sizeof body, "%s%04d%02d%02d%03d", pick(m_rng, regions), birth.year(),
                      birth.month(), birth.day(), sequence);
        static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
        int sum = 0;
        for (int i = 0; i < 17; ++i) sum += (body[i] - '0') * weights[i];
        // The weighted sum mod 11 selects the check character, e.g. a remainder of 2 gives X.
        return std::string(body) + "10X98765432"[sum % 11];
    }

    // Only ASCII letters change; the bytes of Chinese characters are left as they are.
    static std::string lower(std::string text) {
        for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    static std::string code(const char* name) { return utf8(MakeShortCode(QString::fromUtf8(name))); }

    // 95% of members hold 身份证, the only type that can get an identity number.
    static constexpr WeightedItem<const char*> kIdTypes[] = {
        {"身份证", 0.95}, {"学生证", 0.03}, {"军人证", 0.01}, {"其他证件", 0.01}};

    // The open connection from fill; the generator neither opens nor closes it.
    sqlite3* m_db;
    GeneratorOptions m_options;
    // The caller's counts, incremented as each row is written.
    GeneratorCounts& m_counts;
    // The single source of every random choice; one extra or missing draw anywhere changes all the
    // data after it.
    Rng m_rng;
    std::vector<Day> m_days;
    // Per-day sale counts from planSales, adding up to --sales.
    std::vector<int> m_salesPerDay;
    std::vector<Goods> m_goods;
    std::vector<int> m_goodsByPopularity;
    std::vector<int> m_services;
    std::vector<Member> m_members;
    // How many members, a prefix of m_members, have had their cards opened; chooseCustomer picks
    // only among them.
    int m_joined = 0;
    // Index into kOperators of the operator working today.
    int m_onDuty = 0;
    // Points into m_members, and together with m_lastRunningTotal lets goodsSale continue a
    // stored-value member's running total.
    const Member* m_lastSaleMember = nullptr;
    // -1 when the last sale's running total cannot be continued.
    double m_lastRunningTotal = -1;
    // Prepared by prepareStatements and used from the day loop on.
    std::unique_ptr<Statement> m_sale, m_line, m_commission, m_payment, m_exchange, m_stockIn, m_log;
};

// Rejects option values the generator cannot represent; messages are in the program's language.
Outcome checkOptions(const GeneratorOptions& o) {
    if (o.members < 1) return Outcome::invalid(QStringLiteral("会员数必须大于0"));
    if (o.sales < 0) return Outcome::invalid(QStringLiteral("消费笔数不能为负数"));
    if (o.years < 1 || o.years > 50) return Outcome::invalid(QStringLiteral("年数必须在1到50之间"));
    // A day numbers its sales 10001 to 99999.
    if (double(o.sales) / (o.years * 365.0) > 30000) {
        return Outcome::invalid(QStringLiteral("每天的消费笔数超出了单号的范围"));
    }
    return Outcome::ok();
}

// Opens the file read-write without the create flag, so CreateDatabase must have made it with the
// schema.
void fill(const QString& path, const GeneratorOptions& options, GeneratorCounts& counts) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // db may still be null when opening failed early, hence the fallback message.
        const std::string message = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        throw DatabaseError(message);
    }
    // Closes the connection on every path, including each DatabaseError thrown below.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
    // The file is not yet in its place: a crash loses nothing worth a journal.
    execute(db, "pragma journal_mode=off");
    execute(db, "pragma synchronous=off");
    // A negative cache size is in KiB: 262144 KiB is a 256 MiB page cache.
    execute(db, "pragma cache_size=-262144");
    execute(db, "pragma temp_store=memory");
    // Every write up to commit happens in this one transaction.
    execute(db, "begin");
    // Indexes are built once at the end, from sorted keys, instead of being
    // kept up to date row by row, and the per-day sums are summed once
    // instead of by the sale tables' triggers (which would have no index to
    // find a sale's lines by); both come back exactly as the schema made them.
    std::vector<std::pair<std::string, std::string>> indexes, triggers;
    {
        // Indexes whose sql is null are the ones SQLite makes for constraints; they cannot be
        // dropped and stay in place.
        Statement list(db, "select name, sql from sqlite_master where type='index' and sql is not null");
        indexes = list.rows();
        Statement listTriggers(db, "select name, sql from sqlite_master where type='trigger'");
        triggers = listTriggers.rows();
    }
    // Dropped inside the transaction, and recreated from their saved SQL before commit.
    for (const auto& index : indexes) execute(db, ("drop index " + index.first).c_str());
    for (const auto& trigger : triggers) execute(db, ("drop trigger " + trigger.first).c_str());
    ShopGenerator(db, options, counts).run();
    // Rebuilt from the saved statements, exactly as the schema defined them.
    for (const auto& index : indexes) execute(db, index.second.c_str());
    // The day sums are filled after the indexes return and before the triggers do.
    for (const QString& statement : DaySumsFillSql()) execute(db, statement.toUtf8().constData());
    for (const auto& trigger : triggers) execute(db, trigger.second.c_str());
    // Commits everything the generator wrote in one go.
    execute(db, "commit");
    // Journaling is switched back on, so the finished file behaves normally once in place.
    execute(db, "pragma journal_mode=delete");
}

}  // namespace

// Leaves the target untouched until the new file is complete, and writes counts only on success.
Outcome GenerateDatabase(const QString& dir, const GeneratorOptions& requested, bool overwrite,
                         GeneratorCounts* counts) {
    GeneratorOptions options = requested;
    // An unset end date means today.
    if (!options.lastDay.isValid()) options.lastDay = QDate::currentDate();
    if (Outcome checked = checkOptions(options); !checked) return checked;

    const QString target = QDir(dir).absoluteFilePath(QStringLiteral("Member.dat"));
    // An existing Member.dat is kept unless overwrite is set.
    if (QFileInfo::exists(target) && !overwrite) {
        return Outcome::invalid(QStringLiteral("数据库文件已存在：%1（用 --force 覆盖）").arg(target));
    }
    // Built beside the target and moved into place when complete.
    const QString partial = target + QStringLiteral(".part");
    // A leftover .part file from an earlier run is cleared before the schema is created.
    QFile::remove(partial);
    if (Outcome created = CreateDatabase(partial); !created) return created;

    GeneratorCounts written;
    try {
        // Any exception from fill, from SQLite or otherwise, removes the partial file and comes
        // back as a database error.
        fill(partial, options, written);
    } catch (const std::exception& error) {
        QFile::remove(partial);
        return Outcome::dbError(QString::fromStdString(error.what()));
    }
    // QFile::rename does not replace an existing file, so the old target is removed first.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(partial);
        return Outcome::invalid(QStringLiteral("无法替换数据库文件：%1").arg(target));
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return Outcome::invalid(QStringLiteral("无法写入数据库文件：%1").arg(target));
    }
    // counts stays as it was on every failure.
    if (counts) *counts = written;
    return Outcome::ok();
}
