/*
 * Fills the PostgreSQL client's function table from libpq.so.5 on first use.
 */
#include "core/libpq_api.h"

const LibPq* LoadLibPq(QString* error) {
    return LoadLazyApi<LibPq>(
        "libpq.so.5", [](LazyLibrary& library, LibPq& api) { XINGLAN_LIBPQ_FUNCTIONS(XINGLAN_LAZY_RESOLVE) }, error);
}
