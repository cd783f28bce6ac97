#pragma once

#include <QByteArray>
#include <QStringView>

struct sqlite3;

// The sort key of a text in the order the grids sort names (ICU's Chinese
// collation, as QCollator compares them): comparing two keys byte by byte
// gives the order of their texts, and equal keys mean texts a grid keeps in
// the list's own order.
QByteArray PinyinSortKey(QStringView text);

// Registers pinyin_key(text) on the file's connection: the key above as a
// blob (NULL for NULL). Ordering a long list by it costs the engine one key
// per row instead of a collation call per comparison.
void AddPinyinKeyFunction(sqlite3* handle);
