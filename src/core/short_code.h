#pragma once

#include <QString>

// Short code of a name: the pinyin initial of each Chinese character, ASCII
// letters upper-cased, digits kept, anything else dropped
// ("星澜会员管理系统" → "XLHYGLXT"). Stored with names for quick search.
QString MakeShortCode(const QString& name);
