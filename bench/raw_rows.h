#pragma once

#include <sqlite3.h>

#include <string>

// Reads every column of every row of a bound statement as any caller would:
// numbers as numbers, texts and blobs copied out into scratch. The raw
// statements of the benchmarks and the engine-alone process both read this
// way, so that they do the same work. Returns the rows read; *rc is the
// last answer of sqlite3_step (SQLITE_DONE when all went well).
inline int ReadRawRows(sqlite3_stmt* statement, std::string& scratch, int* rc) {
    int rows = 0;
    const int columns = sqlite3_column_count(statement);
    volatile double sink = 0;
    while ((*rc = sqlite3_step(statement)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    sink = double(sqlite3_column_int64(statement, c));
                    break;
                case SQLITE_FLOAT:
                    sink = sqlite3_column_double(statement, c);
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    scratch.assign(static_cast<const char*>(sqlite3_column_blob(statement, c)),
                                   size_t(sqlite3_column_bytes(statement, c)));
                    sink = double(scratch.size());
            }
        }
    }
    (void)sink;
    return rows;
}
