#pragma once

#include <QString>

#include <libpq-fe.h>

#include "core/lazy_library.h"

// The PostgreSQL client's functions this program calls, loaded with the
// first connection to a server (see LazyLibrary).
#define XINGLAN_LIBPQ_FUNCTIONS(X)                                                                          \
    X(PQclear) X(PQcmdStatus) X(PQcmdTuples) X(PQconnectdbParams) X(PQconninfoFree) X(PQconninfoParse)     \
    X(PQerrorMessage) X(PQexec) X(PQexecPrepared) X(PQfinish) X(PQfname) X(PQfreemem) X(PQftype)           \
    X(PQgetisnull) X(PQgetlength) X(PQgetvalue) X(PQnfields) X(PQntuples) X(PQprepare)                     \
    X(PQresultErrorMessage) X(PQresultStatus) X(PQstatus) X(PQunescapeBytea)

struct LibPq {
    XINGLAN_LIBPQ_FUNCTIONS(XINGLAN_LAZY_POINTER)
};

// Null when the client library cannot be loaded, with the reason in *error.
const LibPq* LoadLibPq(QString* error = nullptr);
