// The engine alone: a process that links nothing but SQLite and runs the
// statements xinglan_bench sends it, so that the benchmarks compare our
// program with the engine as a plain program runs it, not with the engine
// inside our process (where whatever we load or configure would weigh on
// both sides alike).
//
// One command per line on stdin, every text hex-encoded ("-" for an empty one):
//   P <sql>            prepare the statement (the one before is let go)
//   R <param> ...      run it prepared once: bind the texts, read every column
//                      of every row as RawQuery does, reset
//   Q <param> ...      the same, preparing it for this call alone (as the
//                      sqlite3 shell does)
// Each answers one line: "ok", "<processor microseconds> <rows>", or
// "error <message>".

#include <sqlite3.h>

#include "bench/raw_rows.h"

#include <time.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string unhex(const std::string& text) {
    if (text == "-") return {};
    std::string bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(char(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

double cpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s Member.dat\n", argv[0]);
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::printf("error %s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_busy_timeout(db, 5000);
    std::string sql;
    sqlite3_stmt* kept = nullptr;
    std::string scratch;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "P") {
            std::string text;
            words >> text;
            sql = unhex(text);
            sqlite3_finalize(kept);
            kept = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &kept, nullptr) != SQLITE_OK) {
                std::printf("error %s\n", sqlite3_errmsg(db));
            } else {
                std::printf("ok\n");
            }
            std::fflush(stdout);
            continue;
        }
        std::vector<std::string> params;
        for (std::string word; words >> word;) params.push_back(unhex(word));
        const double started = cpuMicroseconds();
        sqlite3_stmt* statement = kept;
        if (command == "Q" && sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
            std::printf("error %s\n", sqlite3_errmsg(db));
            std::fflush(stdout);
            continue;
        }
        for (int i = 0; i < int(params.size()); ++i)
            sqlite3_bind_text(statement, i + 1, params[i].data(), int(params[i].size()), SQLITE_STATIC);
        int rc = SQLITE_OK;
        const int rows = ReadRawRows(statement, scratch, &rc);
        if (command == "Q") {
            sqlite3_finalize(statement);
        } else {
            sqlite3_reset(statement);
        }
        const double spent = cpuMicroseconds() - started;
        if (rc != SQLITE_DONE) {
            std::printf("error %s\n", sqlite3_errmsg(db));
        } else {
            std::printf("%.3f %d\n", spent, rows);
        }
        std::fflush(stdout);
    }
    sqlite3_finalize(kept);
    sqlite3_close(db);
    return 0;
}
