#pragma once

#include <QString>

// Short code of a name: the pinyin initial of each Chinese character, ASCII
// letters upper-cased, digits kept, anything else dropped
// ("星澜会员管理系统" → "XLHYGLXT"). Stored with names for quick search.
QString MakeShortCode(const QString& name);

// Whether the operator is typing a goods name: the character just before
// the cursor is a Chinese character (a two-byte GBK character). Otherwise
// the text is a goods number or a short code.
bool IsTypingGoodsName(const QString& text, int cursor);
